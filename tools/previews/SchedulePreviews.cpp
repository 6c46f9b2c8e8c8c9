#include "SchedulePreviews.h"

#include "docks/schedule/ScheduleStore.h"
#include "docks/ui/ScheduleDockModel.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtGui/QColor>

using namespace Qt::StringLiterals;

namespace {

/// A model over a store of its own that counts as connected and never loads (it is never shown).
ScheduleDockModel *sampleModel(QObject *owner)
{
    ScheduleStore::Services services;
    services.hasAccount = [] { return true; };
    auto *store = new ScheduleStore(std::move(services), owner);
    return new ScheduleDockModel(*store, nullptr, store);
}

SamplePreview screen(const QString &name, const QString &file, std::function<void(ScheduleDockModel &)> prepare)
{
    return { name, QmlEngineSetup::screenUrl(file), QSize(300, 700), [prepare](QObject *owner) {
                auto *model = sampleModel(owner);
                prepare(*model);
                return QVariantMap { { u"dock"_s, QVariant::fromValue<QObject *>(model) },
                    { u"accent"_s, QColor(u"#F0A268"_s) } };
            } };
}

} // namespace

QList<SamplePreview> schedulePreviews()
{
    return {
        screen(u"schedule-day-empty"_s, u"ScheduleTimelineLayer.qml"_s, [](ScheduleDockModel &) {}),
        screen(u"schedule-editor"_s, u"ScheduleEventEditor.qml"_s,
            [](ScheduleDockModel &model) {
                model.beginDraft(600, 45);
                model.setDraftTitle(u"Design review"_s);
                model.setDraftLocation(u"Room 4"_s);
                model.commitGuests(u"Grace Hopper <grace.hopper@example.com>, ada@example.com"_s);
                model.setDraftAddsMeet(true);
            }),
        screen(u"schedule-editor-notes"_s, u"ScheduleEventEditor.qml"_s,
            [](ScheduleDockModel &model) {
                model.beginDraft(600, 45);
                model.setDraftTitle(u"Planning notes"_s);
                model.setDraftNotes(QString(1742, u'n'));
            }),
        { u"schedule-motion-pieces"_s,
            QUrl::fromLocalFile(QStringLiteral(QUORVEL_PREVIEWS_DIR) + u"/ScheduleMotionPreview.qml"_s), QSize(300, 460),
            [](QObject *owner) {
                return QVariantMap { { u"dock"_s, QVariant::fromValue<QObject *>(sampleModel(owner)) } };
            } },
        screen(u"schedule-picker"_s, u"ScheduleMonthPicker.qml"_s, [](ScheduleDockModel &model) { model.setPickingDate(true); }),
    };
}
