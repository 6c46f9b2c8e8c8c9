// The "English word vectors" row of the on-device models card: the opt-in download of the word
// vectors vault recall matches meanings with, its progress, and their removal.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <stop_token>

class WordVectorsRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool installed READ installed NOTIFY changed)
    /// "idle", "installing" or "failed".
    Q_PROPERTY(QString installState READ installState NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)

public:
    explicit WordVectorsRow(QObject *parent = nullptr);
    ~WordVectorsRow() override;

    /// Where the files come from and go (tests point these at a fake hub and a temporary folder).
    void setLocations(QUrl hub, QString cacheRoot, QString recordPath);

    [[nodiscard]] bool installed() const;
    [[nodiscard]] QString installState() const;
    [[nodiscard]] double fraction() const { return m_fraction; }
    [[nodiscard]] QString percent() const;
    [[nodiscard]] QString description() const;

    /// The row's explanation: the offer with the download size, the installed text, or a failure.
    [[nodiscard]] static QString descriptionText(bool installed, const QString &failure);

    Q_INVOKABLE void download();
    /// Forgets the recorded files and deletes them; recall goes back to keywords from the next launch.
    Q_INVOKABLE void remove();
    /// The end of a download: `failure` is the fetch's sentence, empty when the files are recorded.
    void finishDownload(const QString &failure);

Q_SIGNALS:
    void changed();

private:
    QUrl m_hub;
    QString m_cacheRoot;
    QString m_recordPath;
    bool m_installing = false;
    double m_fraction = 0;
    QString m_failure;
    std::shared_ptr<std::stop_source> m_stop;
};
