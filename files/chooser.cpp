#include "files/chooser.h"

#include "app/mainwindow.h"

bool Chooser::Run(bool) { return false; }
void Chooser::BOK_Click() { w.doc.ChooserAccepted = true; }

void Chooser::BCancel_Click() {
    w.Traceit(QStringLiteral("BCancel_Click"));
    w.doc.ChooserCancelled = true;
}

bool Chooser::showing() const { return w.ui->BOK->isVisible(); }
