// The child process of the kill test: opens the test form under a draft
// store in the folder given, types into it, says so on its output and waits
// to be killed.

#include "tests/shell/draftform.h"
#include "ui/services/clientlog.h"
#include "ui/services/draftstore.h"
#include "ui/shell/widgets/formdraft.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    orvala::FormDraft::setDelayForTesting(20);
    orvala::ClientLog log;
    QWidget host;
    auto *store = new orvala::DraftStore(QString::fromLocal8Bit(argv[1]), log, &host);
    store->setScope(QStringLiteral("perfil-1"), QStringLiteral("1"), QStringLiteral("ana"));
    auto *form = new orvala::test::DraftTestForm(&host);
    form->show();
    QTimer::singleShot(0, form, [form] {
        form->type();
        std::puts("typed");
        std::fflush(stdout);
    });
    return app.exec();
}
