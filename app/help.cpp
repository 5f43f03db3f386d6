#include "app/help.h"

#include "app/mainwindow.h"

void Help::HelpCreate() {
    w.Traceit(QStringLiteral("HelpCreate"));
    w.ui->THelp->Clear();
    w.ui->THelp->AddItem(QStringLiteral("VEK help"));
}

void Help::MHelp_Click() {
    w.ui->THelp->setGeometry(0, 0, w.form->width(), w.form->height());
    w.ui->THelp->show();
    w.ui->THelp->raise();
}

bool Help::showing() const { return w.ui->THelp->isVisible(); }
