// The service marks of the review cards (the application's SVG assets), read and drawn once per
// engine at each size asked for, instead of once for every card that shows one.
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

/// @brief Serves the assets as "image://approvalmark/<name>" ("GitHubLogo"), drawn as an Image with
/// `fillMode: Image.PreserveAspectFit` and that `sourceSize` would draw the asset's file itself.
class ApprovalMarkImageProvider : public QQuickImageProvider {
public:
    ApprovalMarkImageProvider();
    static constexpr const char *providerId = "approvalmark";

    /// The size an aspect-fitting Image reads a scalable image of `original` pixels at, asked for
    /// `requested` (either side 0 or less for none).
    [[nodiscard]] static QSize fittedReadSize(QSize original, QSize requested);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    struct Drawn {
        QImage image;
        QSize natural;
    };
    QMutex m_mutex;
    QHash<QString, Drawn> m_drawn;
};
