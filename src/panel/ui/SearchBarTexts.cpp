/*
 * Answers QML's calls for the dictation overlay by passing them to SearchBarLogic, keeping no
 * state in between.
 */
#include "panel/ui/SearchBarTexts.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "panel/composer/SearchBarLogic.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

SearchBarTexts::SearchBarTexts(QObject *parent)
    : QObject(parent)
{
}

SearchBarTexts *SearchBarTexts::create(QQmlEngine *, QJSEngine *)
{
    auto *texts = new SearchBarTexts;
    // The object has no parent, so the QML engine is made its owner and deletes it.
    QQmlEngine::setObjectOwnership(texts, QQmlEngine::JavaScriptOwnership);
    return texts;
}

QVariantMap SearchBarTexts::dictation(bool isRecording, bool isAskSession) const
{
    // Read anew at each call; no signal announces a changed key, so texts already fetched keep the
    // old glyph until the next call.
    const QString glyph = SearchBarLogic::hotkeyGlyph(Settings::shared().value(SettingsKeys::dictationHotkey));
    const SearchBarLogic::DictationTexts t = SearchBarLogic::dictationTexts(isRecording, isAskSession, glyph);
    // QML looks these keys up by name: a misspelt one reads as undefined, with no build error.
    return { { u"title"_s, t.title }, { u"hint"_s, t.hint }, { u"accessibilityLabel"_s, t.accessibilityLabel },
        { u"showsStopButton"_s, t.showsStopButton }, { u"stopTooltip"_s, t.stopTooltip } };
}

double SearchBarTexts::meterBarScale(double level) const
{
    return SearchBarLogic::meterBarScale(level);
}
