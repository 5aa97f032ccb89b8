// The Qt objects behind the platform's classes, for platform/ and its tests only. Program code
// (app/, ui/) cannot include this: Qt's headers are not on its include path.
#pragma once

class QAction;
class QMenu;
class QPixmap;
class QWidget;
class TControl;
class TForm;
class TImage;
class TMenuItem;
class TPopupMenu;

QWidget* QtWidget(const TControl* control);
QWidget* QtWidget(const TForm* form);
QMenu* QtMenu(const TPopupMenu* menu);
QAction* QtAction(const TMenuItem* item);
const QPixmap& QtPixmap(const TImage* image);

// Gives the control the widget it stands for; the control owns it from then on. Each control
// class calls it once, from its constructor.
void SetQtWidget(TControl* control, QWidget* widget);
// Places the control's widget on the form's window; called once by the layout loader.
void SetQtParent(TControl* control, QWidget* parent);
