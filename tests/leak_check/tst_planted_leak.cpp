// A Qt test slot that loses a block on purpose, beside one that frees it. The sanitizer build runs
// the first expecting LeakSanitizer to fail it through tools/lsan.supp, and the second expecting
// a pass: the suppressions hide Qt's own allocations, never a leak in test code.

#include <QLabel>
#include <QTest>

namespace {

// A block of the size of the leak the suppressions once hid. The volatile pointer keeps the
// compiler from leaving the allocation out.
char* Block() {
    char* volatile block = new char[256];
    block[0] = 'x';
    return block;
}

}  // namespace

class PlantedLeakTest : public QObject {
    Q_OBJECT

private slots:
    // Qt's fonts and platform plug-in are set up here as in the GUI tests, so that their
    // allocations stand beside the planted one.
    void initTestCase() {
        label_.setText(QStringLiteral("MSH|^~\\&|"));
        label_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label_));
    }

    void losesABlock() { QVERIFY(Block() != nullptr); }

    void freesABlock() {
        char* block = Block();
        QVERIFY(block != nullptr);
        delete[] block;
    }

private:
    QLabel label_;
};

QTEST_MAIN(PlantedLeakTest)
#include "tst_planted_leak.moc"
