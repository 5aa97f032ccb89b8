// Files named on any start reach the window as one drop of those files.
#pragma once

#include <string>
#include <vector>

class TForm;

// Queues `names` (absolute paths, as bytes) for `form` as one drop of those files in that
// order: the form's Dispatch gets WM_DROPFILES as for a drop from the file manager.
void PostDroppedNames(TForm* form, const std::vector<std::string>& names);
