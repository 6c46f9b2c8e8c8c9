// Dictation audio arithmetic: level readings as meter bars, mixing to mono, the live sample
// buffer across a device change, and the shortest clip.
#include "dictation/DictationAudio.h"

#include <QtTest/QTest>

#include <cmath>

// Fixed inputs and hand-worked results; no audio device is opened. Each slot ending in _data fills
// the rows that the slot of the same name then runs through, so a new case is one more row.
class DictationAudioTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void levelsBecomeBars_data()
    {
        QTest::addColumn<float>("amplitude");
        QTest::addColumn<double>("bar");
        QTest::newRow("full scale") << 1.0F << 1.0;
        QTest::newRow("half") << 0.5F << 0.925;
        // An amplitude of 0.1 is -20 dB. The curve is not linear in decibels: the first 20 dB cost
        // 0.260 of the bar, the next 20 dB 0.314.
        QTest::newRow("tenth") << 0.1F << 0.740;
        QTest::newRow("hundredth") << 0.01F << 0.426;
        // 20 * log10(0.0025) is about -52 dB, where the bar reaches its floor of 0.12. Silence,
        // whose logarithm has no finite value, must give the same floor.
        QTest::newRow("-52 dB") << 0.0025F << 0.12;
        QTest::newRow("silence") << 0.0F << 0.12;
        QTest::newRow("above full scale") << 2.0F << 1.0;
    }
    void levelsBecomeBars()
    {
        QFETCH(float, amplitude);
        QFETCH(double, bar);
        const double value = DictationAudio::barValue(DictationAudio::decibelsOfLevel(amplitude));
        QVERIFY2(std::abs(value - bar) < 0.0015, qPrintable(QString::number(value)));
    }

    void meterShiftsNewestLast()
    {
        QList<double> meter = DictationAudio::silentMeter();
        QCOMPARE(meter.size(), 9);
        meter = DictationAudio::shifted(meter, 0.5);
        meter = DictationAudio::shifted(meter, 0.7);
        QCOMPARE(meter.size(), 9);
        QCOMPARE(meter.last(), 0.7);
        QCOMPARE(meter[7], 0.5);
        QCOMPARE(meter.first(), 0.12);
    }

    void mixesChannelsToTheirMean()
    {
        const std::vector<float> interleaved { 1.0F, 0.0F, 0.5F, -0.5F, -1.0F, 1.0F };
        // Two channels, three frames: the pairs (1, 0), (0.5, -0.5) and (-1, 1) average to 0.5, 0
        // and 0.
        QCOMPARE(DictationAudio::mixToMono(interleaved, 2, 3, true), (std::vector<float> { 0.5F, 0.0F, 0.0F }));
        // The same three frames stored one channel after the other, so the result must not change.
        const std::vector<float> planar { 1.0F, 0.5F, -1.0F, 0.0F, -0.5F, 1.0F };
        QCOMPARE(DictationAudio::mixToMono(planar, 2, 3, false), (std::vector<float> { 0.5F, 0.0F, 0.0F }));
        const std::vector<float> mono { 0.25F, -0.75F };
        QCOMPARE(DictationAudio::mixToMono(mono, 1, 2, false), mono);
        QCOMPARE(DictationAudio::meanSquare(std::vector<float> { 0.5F, -0.5F }), 0.25F);
    }

    void sampleBufferDropsWhatCameBeforeARateChange()
    {
        DictationSampleBuffer buffer;
        buffer.reserveMinute(48000);
        buffer.append({}, 48000); // an empty block changes nothing, not even the level
        QCOMPARE(buffer.level(), 0.0F);
        buffer.append(std::vector<float>(4, 0.5F), 48000);
        buffer.append(std::vector<float>(4, 0.5F), 48000);
        QCOMPARE(buffer.level(), 0.5F);
        buffer.append(std::vector<float>(3, 0.25F), 44100);
        const DictationSampleBuffer::Recording recording = buffer.take();
        QCOMPARE(recording.sampleRate, 44100.0);
        QCOMPARE(recording.samples, std::vector<float>(3, 0.25F));
        // Taking the recording leaves the level of the last block readable.
        QCOMPARE(buffer.level(), 0.25F);
    }

    void shortestClip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("enough");
        QTest::newRow("0.29 s") << 4640 << 16000.0 << false;
        // 4800 / 16000 is exactly 0.3 s, so the limit itself counts as long enough.
        QTest::newRow("0.3 s") << 4800 << 16000.0 << true;
        QTest::newRow("never a buffer") << 0 << 0.0 << false;
    }
    void shortestClip()
    {
        QFETCH(int, count);
        QFETCH(double, rate);
        QFETCH(bool, enough);
        QCOMPARE(DictationAudio::isLongEnough(std::size_t(count), rate), enough);
    }
};

QTEST_GUILESS_MAIN(DictationAudioTest)
#include "dictationaudiotest.moc"
