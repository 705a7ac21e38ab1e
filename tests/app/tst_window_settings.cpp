// What the window keeps between runs: its size and docks, and File > Open Recent, in a file
// private to the user; driven by real keys on the main window.

#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "form_test_support.h"
#include "segvane_application.h"
#include "window_settings.h"

using namespace segvane::test;
using segvane::app::WindowSettings;

namespace {

const QByteArray kMessage = "MSH|^~\\&|A|B|||20240101||ADT^A01|M1|P|2.5\rPID|1||1||Doe^John\r";

unsigned ModeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & 0777u;
}

QMenu* RecentMenu(TForm1& form) {
    return form.findChild<QMenu*>(QStringLiteral("OpenRecent1"));
}

QStringList RecentNames(TForm1& form) {
    QStringList names;
    for (QAction* action : RecentMenu(form)->actions()) {
        if (!action->isSeparator() && action->objectName() != QLatin1String("ClearRecent1")) {
            names << action->text();
        }
    }
    return names;
}

// Chooses File > Open Recent > item by keys.
void ChooseRecent(TForm1& form, Qt::Key item) {
    ChooseMenuItem(form, Qt::Key_F, Qt::Key_R);
    QMenu* recent = RecentMenu(form);
    QTRY_VERIFY(recent->isVisible());
    QTest::keyClick(recent, item);
}

}  // namespace

class TestWindowSettings : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void theWindowOpensAsItWasLeft() {
        const auto settings = std::make_shared<const WindowSettings>(
            dir_.filePath(QStringLiteral("config/segvane/segvane.conf")));
        const QString first = WriteFixture(dir_, "first.hl7", kMessage);
        const QString second = WriteFixture(dir_, "sec&ond.hl7", kMessage);
        QSize firstSize;
        {
            auto form = StartForm({first});
            const QSize formSize = form->size();
            form->AttachSettings(settings);
            QCOMPARE(form->size(), formSize);  // nothing kept yet: the form's own size
            AnswerOpenDialog(*form, second);
            ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
            ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);  // the Messages dock
            QTRY_VERIFY(form->findChild<QDockWidget*>(QStringLiteral("messagesDock"))->isVisible());
            form->resize(formSize + QSize(123, 45));
            firstSize = form->size();
            QCOMPARE(RecentNames(*form),
                     (QStringList{QStringLiteral("&1 ") + QString(second).replace("&", "&&"),
                                  QStringLiteral("&2 ") + first}));
            QVERIFY(form->close());
        }
        QCOMPARE(ModeOf(settings->Path()), 0600u);
        QCOMPARE(ModeOf(QFileInfo(settings->Path()).absolutePath()), 0700u);

        auto form = StartForm();
        form->AttachSettings(settings);
        QCOMPARE(form->size(), firstSize);
        QVERIFY(form->findChild<QDockWidget*>(QStringLiteral("messagesDock"))->isVisible());
        QCOMPARE(RecentNames(*form).size(), 2);

        // Choosing a recent file opens it; one that is gone is taken off the list, and said so.
        ChooseRecent(*form, Qt::Key_2);
        QTRY_COMPARE(Caption(*form),
                     QStringLiteral("Segvane - ") + QFileInfo(first).absoluteFilePath());
        QCOMPARE(RecentNames(*form).first(), QStringLiteral("&1 ") + first);
        QVERIFY(QFile::remove(second));
        ChooseRecent(*form, Qt::Key_2);
        QCOMPARE(StatusText(*form),
                 second + QStringLiteral(" no longer exists; it was taken off the recent files."));
        QCOMPARE(RecentNames(*form), QStringList{QStringLiteral("&1 ") + first});

        // Clear empties the list.
        ChooseRecent(*form, Qt::Key_C);
        QVERIFY(RecentNames(*form).isEmpty());
        QVERIFY(settings->Reset());
        QVERIFY(!QFile::exists(settings->Path()));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestWindowSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_settings.moc"
