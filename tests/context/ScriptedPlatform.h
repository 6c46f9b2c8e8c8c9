// A desktop whose windows, applications, trees, screenshots and recognised text a test sets.
#pragma once

#include "TreeElement.h"

#include "base/async/Cancellation.h"
#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QColor>

#include <atomic>
#include <functional>

struct ScriptedPlatform final : ScreenPlatform {
    qint32 self = 1;
    std::optional<QList<ScreenWindow>> windows = QList<ScreenWindow> {};
    QHash<qint32, RunningApplication> applications;
    bool captureGranted = true;
    bool trusted = true;
    /// The tree each walk of a process sees; the function gets the walk's number from 1.
    std::function<TreePtr(qint32 pid, int walk)> tree;
    std::atomic<int> walks = 0;
    QString recognized;
    /// Runs on the worker thread before recognition returns (to block it, or fail it).
    std::function<void(std::stop_token)> duringRecognition;
    bool failScreenshot = false;
    std::atomic<int> screenshots = 0;
    std::atomic<int> recognitions = 0;

    qint32 ownPid() const override { return self; }
    std::optional<QList<ScreenWindow>> windowList() override { return windows; }
    std::optional<RunningApplication> runningApplication(qint32 pid) override
    {
        if (!applications.contains(pid))
            return std::nullopt;
        return applications.value(pid);
    }
    std::optional<double> mainScreenScale() override { return 1.0; }
    bool screenCaptureGranted() override { return captureGranted; }
    bool accessibilityTrusted() override { return trusted; }
    AccessibleElementPtr applicationElement(qint32 pid, int) override
    {
        const int walk = ++walks;
        return tree ? tree(pid, walk) : nullptr;
    }
    QList<ScreenDisplay> displays() override { return { ScreenDisplay { 7, 1440, 900 } }; }
    QImage screenshot(const CaptureFilter &, int width, int height) override
    {
        ++screenshots;
        if (failScreenshot)
            throw ScreenCaptureError(u"The screenshot could not be taken."_qs);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(Qt::white));
        return image;
    }
    QList<RecognizedLine> recognizeText(const QImage &, RecognitionLevel, std::stop_token token) override
    {
        ++recognitions;
        if (duringRecognition)
            duringRecognition(token);
        throwIfCancelled(token);
        QList<RecognizedLine> lines;
        for (const QString &line : recognized.split(u'\n'))
            lines.append(RecognizedLine { line, {}, 1 });
        return lines;
    }

    void addApp(qint32 pid, QString name, QString identifier, QRectF frame = QRectF(0, 0, 800, 600), int layer = 0)
    {
        applications.insert(pid, RunningApplication { pid, name, identifier, true });
        windows->append(ScreenWindow { quint32(pid * 10), pid, layer, frame, name + u" window"_qs, name, true });
    }
};
