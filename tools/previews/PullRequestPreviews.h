// Sample states of the pull-request card and the repository browser for the previews.
#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

struct SamplePreview {
    QString name;
    QUrl source;
    QSize size;
    std::function<QVariantMap(QObject *owner)> properties;
};

/// Every card state, the review form per mode, the picker, and the browser with local and GitHub rows.
[[nodiscard]] QList<SamplePreview> pullRequestPreviews();
