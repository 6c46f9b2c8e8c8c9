// The usage measurement card: the opt-in switch, the counts, the export and the survey.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <optional>

class UsageLog;

/// @brief The card's state over the local usage log. Main thread.
///
/// Remembers only the path of this window's last export: the label reads "Export again" once
/// the window exported, and a failed export forgets it. Without a log measuring reads off and
/// switching on does nothing.
class UsageMeasurementCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool hasRecords READ hasRecords NOTIFY changed)
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    Q_PROPERTY(QString exportLabel READ exportLabel NOTIFY changed)
    Q_PROPERTY(QString exportedPath READ exportedPath NOTIFY changed)
    Q_PROPERTY(QString recordedText READ recordedText NOTIFY changed)
    /// One map per answer: "raw" and "label".
    Q_PROPERTY(QVariantList payAnswers READ payAnswers CONSTANT)

public:
    explicit UsageMeasurementCard(UsageLog *log, QObject *parent = nullptr);

    [[nodiscard]] bool isEnabled() const;
    void setEnabled(bool enabled);
    [[nodiscard]] bool hasRecords() const;
    /// "Nothing measured yet…" while the log is empty, else its summary.
    [[nodiscard]] QString countsText() const;
    [[nodiscard]] QString exportLabel() const;
    [[nodiscard]] QString exportedPath() const { return m_exportedPath.value_or(QString()); }
    /// "Recorded: <answer>. Change it any time — …" for the latest answer; empty without one.
    [[nodiscard]] QString recordedText() const;
    [[nodiscard]] static QVariantList payAnswers();

    /// "Export…"/"Export again": writes the export and remembers its path, or forgets it.
    Q_INVOKABLE void exportLog();
    /// "Show in File Manager": the last export, selected in the file manager.
    Q_INVOKABLE void showExportInFileManager() const;
    /// One survey answer by its raw value ("yes", "maybe", "no"); anything else records nothing.
    Q_INVOKABLE void answer(const QString &raw);

Q_SIGNALS:
    void changed();

private:
    QPointer<UsageLog> m_log;
    std::optional<QString> m_exportedPath;
};
