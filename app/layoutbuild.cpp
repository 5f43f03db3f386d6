#include "app/layoutbuild.h"

#include "app/mainwindow.h"

bool LayoutBuild::openLayout(int& step) {
    step = 1280;
    return false;
}

void LayoutBuild::readFontRecords(int& step) { step = 1505; }

void LayoutBuild::GetOffsets() {}

void LayoutBuild::buildFields(int& step) {
    step = 1700;
    w.layout.TabSequence.assign(1, 0);
}

void LayoutBuild::closeLayout() {}

void LayoutBuild::CheckIniUpdate() { w.Traceit(QStringLiteral("CheckIniUpdate")); }
void LayoutBuild::CheckPointShapes() { w.Traceit(QStringLiteral("CheckPointShapes")); }
void LayoutBuild::RestoreShapes() { w.Traceit(QStringLiteral("RestoreShapes")); }
