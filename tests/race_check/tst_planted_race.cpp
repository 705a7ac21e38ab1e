// A Qt test slot that races on purpose, beside one that waits for its thread first. The
// ThreadSanitizer build runs the first expecting the sanitizer to fail it through tools/tsan.supp,
// and the second expecting a pass: the suppressions hide Qt's own calls, never a race in our code
// running under Qt's event dispatch.

#include <QTest>
#include <chrono>
#include <thread>

class PlantedRaceTest : public QObject {
    Q_OBJECT

private slots:
    // The thread and the slot both write the counter before the thread is joined.
    void writesBeforeTheJoin() {
        int counter = 0;
        std::thread writer([&counter] { ++counter; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++counter;
        writer.join();
        QCOMPARE(counter, 2);
    }

    void writesAfterTheJoin() {
        int counter = 0;
        std::thread writer([&counter] { ++counter; });
        writer.join();
        ++counter;
        QCOMPARE(counter, 2);
    }
};

QTEST_GUILESS_MAIN(PlantedRaceTest)
#include "tst_planted_race.moc"
