// What the platform's public classes hold of Qt, under names of the platform's own: their
// headers declare these names only, so nothing that includes them needs Qt. Platform-internal.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>

class QWidget;

struct TWidgetPeer {
    QWidget* Widget = nullptr;
};

class TActionPeer : public QAction {
public:
    using QAction::QAction;
};

class TMenuPeer : public QMenu {
public:
    using QMenu::QMenu;
};

class TPixmapPeer : public QPixmap {
public:
    using QPixmap::QPixmap;
    using QPixmap::operator=;
};

class TApplicationPeer : public QApplication {
public:
    using QApplication::QApplication;
};
