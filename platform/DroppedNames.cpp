#include "DroppedNames.h"

#include "qt/FormWidget.h"

#include <QByteArray>

// The names travel as a file manager sends a drop, every byte outside the unreserved set
// percent-encoded, so one parser decides what a drop holds and any bytes arrive unchanged.
void PostDroppedNames(TForm* form, const std::vector<std::string>& names) {
    QByteArray uriList;
    for (const auto& name : names)
        uriList += "file://" + QByteArray::fromStdString(name).toPercentEncoding("/") + "\r\n";
    if (HDROP drop = NewDropFromUriList(uriList))
        form->PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}
