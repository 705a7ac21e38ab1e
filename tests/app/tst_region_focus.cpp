// F6 and Shift+F6 move the focus between the editor, the panel, the open docks and the find bar,
// pressed as real keys on the main window.

#include <QApplication>
#include <QDockWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

namespace {

// The region holding the focus: the editor, the panel, a dock or the find bar, by object name.
QString FocusedRegion(TForm1& form) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return QStringLiteral("(none)");
    if (focus == form.Memo1()) return QStringLiteral("editor");
    for (QWidget* at = focus; at != nullptr; at = at->parentWidget()) {
        const QString name = at->objectName();
        if (name == QLatin1String("Panel1") || name == QLatin1String("findBar") ||
            qobject_cast<QDockWidget*>(at) != nullptr) {
            return name;
        }
    }
    return QStringLiteral("other: ") + focus->objectName();
}

}  // namespace

class TestRegionFocus : public QObject {
    Q_OBJECT

private slots:
    void f6VisitsEveryShownRegion() {
        auto form = StartForm();
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);  // the Messages dock
        QTRY_VERIFY(form->findChild<QDockWidget*>(QStringLiteral("messagesDock"))->isVisible());
        QTest::keyClick(form->Memo1(), Qt::Key_F, Qt::ControlModifier);  // the find bar
        form->Memo1()->setFocus();
        QCOMPARE(FocusedRegion(*form), QStringLiteral("editor"));
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            visited << FocusedRegion(*form);
        }
        QCOMPARE(visited, (QStringList{"Panel1", "messagesDock", "findBar", "editor"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(FocusedRegion(*form), QStringLiteral("findBar"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(FocusedRegion(*form), QStringLiteral("messagesDock"));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestRegionFocus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_region_focus.moc"
