#include "design/designer.h"

#include "app/mainwindow.h"

namespace {
void radio(MainWindow& w, std::initializer_list<const char*> group, const char* on) {
    for (const char* name : group) w.menu(QString::fromLatin1(name)).setChecked(qstrcmp(name, on) == 0);
}
}  // namespace

void Designer::MSmall_Click() { radio(w, {"MSmall", "MMedium", "MLarge"}, "MSmall"); }
void Designer::MMedium_Click() { radio(w, {"MSmall", "MMedium", "MLarge"}, "MMedium"); }
void Designer::MLarge_Click() { radio(w, {"MSmall", "MMedium", "MLarge"}, "MLarge"); }
void Designer::MBlack_Click() { radio(w, {"MBlack", "MRed", "MBlue"}, "MBlack"); }
void Designer::MRed_Click() { radio(w, {"MBlack", "MRed", "MBlue"}, "MRed"); }
void Designer::MBlue_Click() { radio(w, {"MBlack", "MRed", "MBlue"}, "MBlue"); }

void Designer::MCheck_Click() {
    radio(w, {"MCheck", "MCircle", "MText"}, "MCheck");
    w.undo.UndoIndex = 0;
}
void Designer::MCircle_Click() { radio(w, {"MCheck", "MCircle", "MText"}, "MCircle"); }
void Designer::MText_Click() { radio(w, {"MCheck", "MCircle", "MText"}, "MText"); }
void Designer::MShowShapes_Click() { w.Traceit(QStringLiteral("MShowShapes_Click")); }
void Designer::MShowDesignMenu_Click() { w.Traceit(QStringLiteral("MShowDesignMenu_Click")); }
void Designer::MSetTabs_Click() { w.Traceit(QStringLiteral("MSetTabs_Click")); }
void Designer::MAutoAdjust_Click() { w.Traceit(QStringLiteral("MAutoAdjust_Click")); }
void Designer::MSaveShapes_Click() { w.Traceit(QStringLiteral("MSaveShapes_Click")); }
void Designer::mpopDesignColor_Click(int item) { w.Traceit(QStringLiteral("mpopDesignColor_Click %1").arg(item)); }
