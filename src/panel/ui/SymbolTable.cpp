/*
 * Turns a screen's symbol name into a glyph name of the icon font through a fixed table, and reads
 * the font's own name list to find the code point behind each glyph name. The glyph name joins the
 * two halves: Symbols passes the names from symbols() through iconName() to collect the glyphs it
 * wants, gives that set to parseCodepoints() once, and later resolves symbol to glyph name to code
 * point. The only lasting state is the table and the line pattern, both built on first use and
 * constant from then on.
 */
#include "panel/ui/SymbolTable.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Symbol name -> glyph name of the icon font. Add a row when a screen starts using a new symbol.
const QHash<QString, QString> &table()
{
    // Built on the first call, and the language makes that first construction thread-safe. Several
    // symbols may share one glyph ("arrow.branch" and "arrow.triangle.branch" both give
    // "source-branch"), but a symbol is a key: if it were listed twice, the later row would
    // replace the earlier one without a message. The right-hand name must match the font's list
    // exactly. A misspelt one still compiles and still comes back from iconName(); it shows up
    // only at run time, when Symbols::glyph() finds no code point for it and logs a warning.
    static const QHash<QString, QString> rows {
        { u"apple.logo"_s, u"apple"_s },
        { u"arrow.branch"_s, u"source-branch"_s },
        { u"arrow.clockwise"_s, u"refresh"_s },
        { u"arrow.down.circle"_s, u"arrow-down-circle-outline"_s },
        { u"arrow.down.circle.fill"_s, u"arrow-down-circle"_s },
        { u"arrow.down.doc.fill"_s, u"file-download"_s },
        { u"arrow.left"_s, u"arrow-left"_s },
        { u"arrow.right"_s, u"arrow-right"_s },
        { u"arrow.triangle.2.circlepath"_s, u"sync"_s },
        { u"arrow.triangle.branch"_s, u"source-branch"_s },
        { u"arrow.triangle.merge"_s, u"source-merge"_s },
        { u"arrow.triangle.pull"_s, u"source-pull"_s },
        { u"arrow.trianglehead.counterclockwise"_s, u"history"_s },
        { u"arrow.turn.down.left"_s, u"keyboard-return"_s },
        { u"arrow.turn.down.right"_s, u"subdirectory-arrow-right"_s },
        { u"arrow.up"_s, u"arrow-up"_s },
        { u"arrow.up.circle.fill"_s, u"arrow-up-circle"_s },
        { u"arrow.up.forward.square"_s, u"open-in-new"_s },
        { u"arrow.up.left.and.arrow.down.right"_s, u"arrow-expand"_s },
        { u"arrow.up.right"_s, u"arrow-top-right"_s },
        { u"arrow.uturn.left"_s, u"undo"_s },
        { u"bolt"_s, u"lightning-bolt-outline"_s },
        { u"bolt.fill"_s, u"lightning-bolt"_s },
        { u"book.closed"_s, u"book-outline"_s },
        { u"books.vertical.fill"_s, u"bookshelf"_s },
        { u"brain"_s, u"brain"_s },
        { u"bubble.and.pencil"_s, u"message-draw"_s },
        { u"bubble.left"_s, u"message-outline"_s },
        { u"bubble.left.and.bubble.right"_s, u"forum"_s },
        { u"bubble.left.and.text.bubble.right"_s, u"forum-outline"_s },
        { u"calendar"_s, u"calendar-blank"_s },
        { u"camera.viewfinder"_s, u"camera-metering-center"_s },
        { u"character.bubble"_s, u"translate"_s },
        { u"checklist"_s, u"format-list-checks"_s },
        { u"checklist.checked"_s, u"checkbox-marked-outline"_s },
        { u"checkmark"_s, u"check"_s },
        { u"checkmark.circle"_s, u"check-circle-outline"_s },
        { u"checkmark.circle.fill"_s, u"check-circle"_s },
        { u"checkmark.seal"_s, u"check-decagram"_s },
        { u"checkmark.shield"_s, u"shield-check-outline"_s },
        { u"circle"_s, u"checkbox-blank-circle-outline"_s },
        { u"checkmark.square.fill"_s, u"checkbox-marked"_s },
        { u"chevron.down"_s, u"chevron-down"_s },
        { u"chevron.left"_s, u"chevron-left"_s },
        { u"chevron.left.forwardslash.chevron.right"_s, u"code-tags"_s },
        { u"chevron.right"_s, u"chevron-right"_s },
        { u"chevron.up"_s, u"chevron-up"_s },
        { u"chevron.up.chevron.down"_s, u"unfold-more-horizontal"_s },
        { u"circle.dashed"_s, u"dots-circle"_s },
        { u"circle.dotted"_s, u"dots-circle"_s },
        { u"circle.lefthalf.filled"_s, u"circle-half-full"_s },
        { u"clock"_s, u"clock-outline"_s },
        { u"clock.badge.exclamationmark"_s, u"clock-alert-outline"_s },
        { u"cloud"_s, u"cloud-outline"_s },
        { u"command"_s, u"apple-keyboard-command"_s },
        { u"cpu"_s, u"chip"_s },
        { u"cube"_s, u"cube-outline"_s },
        { u"display"_s, u"monitor"_s },
        { u"doc"_s, u"file-outline"_s },
        { u"doc.fill"_s, u"file"_s },
        { u"doc.on.clipboard"_s, u"clipboard-text-outline"_s },
        { u"doc.on.clipboard.fill"_s, u"clipboard-text"_s },
        { u"doc.on.doc"_s, u"content-copy"_s },
        { u"doc.richtext"_s, u"file-document-outline"_s },
        { u"doc.text"_s, u"text-box-outline"_s },
        { u"doc.text.magnifyingglass"_s, u"file-search-outline"_s },
        { u"doc.zipper"_s, u"folder-zip"_s },
        { u"ellipsis"_s, u"dots-horizontal"_s },
        { u"envelope"_s, u"email-outline"_s },
        { u"envelope.badge"_s, u"email-alert"_s },
        { u"envelope.fill"_s, u"email"_s },
        { u"exclamationmark"_s, u"exclamation"_s },
        { u"exclamationmark.bubble"_s, u"message-alert-outline"_s },
        { u"exclamationmark.circle"_s, u"alert-circle-outline"_s },
        { u"exclamationmark.circle.fill"_s, u"alert-circle"_s },
        { u"exclamationmark.shield.fill"_s, u"shield-alert"_s },
        { u"exclamationmark.square.fill"_s, u"alert-box"_s },
        { u"exclamationmark.triangle"_s, u"alert-outline"_s },
        { u"exclamationmark.triangle.fill"_s, u"alert"_s },
        { u"eye"_s, u"eye"_s },
        { u"eye.slash"_s, u"eye-off"_s },
        { u"eye.trianglebadge.exclamationmark"_s, u"eye-remove"_s },
        { u"film"_s, u"filmstrip"_s },
        { u"flask"_s, u"flask-outline"_s },
        { u"folder"_s, u"folder-outline"_s },
        { u"folder.badge.plus"_s, u"folder-plus"_s },
        { u"folder.badge.questionmark"_s, u"folder-question"_s },
        { u"folder.fill"_s, u"folder"_s },
        { u"g.circle.fill"_s, u"google"_s },
        { u"gauge.with.dots.needle.50percent"_s, u"gauge"_s },
        { u"gearshape"_s, u"cog"_s },
        { u"globe"_s, u"web"_s },
        { u"hand.raised"_s, u"hand-back-right-outline"_s },
        { u"hand.raised.fill"_s, u"hand-back-right"_s },
        { u"info.circle"_s, u"information-outline"_s },
        { u"inset.filled.leadinghalf.rectangle"_s, u"dock-left"_s },
        { u"internaldrive"_s, u"harddisk"_s },
        { u"key.fill"_s, u"key"_s },
        { u"keyboard"_s, u"keyboard-outline"_s },
        { u"largecircle.fill.circle"_s, u"record-circle-outline"_s },
        { u"lightbulb"_s, u"lightbulb-outline"_s },
        { u"link"_s, u"link-variant"_s },
        { u"list.bullet.rectangle.portrait"_s, u"format-list-bulleted"_s },
        { u"lock"_s, u"lock-outline"_s },
        { u"lock.fill"_s, u"lock"_s },
        { u"lock.shield"_s, u"shield-lock"_s },
        { u"macwindow"_s, u"application-outline"_s },
        { u"macwindow.on.rectangle"_s, u"application-outline"_s },
        { u"magnifyingglass"_s, u"magnify"_s },
        { u"mappin"_s, u"map-marker"_s },
        { u"menubar.dock.rectangle"_s, u"dock-top"_s },
        { u"mic"_s, u"microphone-outline"_s },
        { u"mic.fill"_s, u"microphone"_s },
        { u"minus.circle"_s, u"minus-circle-outline"_s },
        { u"number"_s, u"pound"_s },
        { u"paintbrush.fill"_s, u"brush"_s },
        { u"paperclip"_s, u"paperclip"_s },
        { u"paperplane"_s, u"send-outline"_s },
        { u"pencil"_s, u"pencil"_s },
        { u"pencil.line"_s, u"pencil-outline"_s },
        { u"person.2"_s, u"account-multiple-outline"_s },
        { u"person.2.fill"_s, u"account-multiple"_s },
        { u"person.badge.plus"_s, u"account-plus"_s },
        { u"person.crop.circle"_s, u"account-circle-outline"_s },
        { u"person.crop.circle.badge.plus"_s, u"account-plus"_s },
        { u"person.fill.checkmark"_s, u"account-check"_s },
        { u"photo"_s, u"image-outline"_s },
        { u"photo.fill"_s, u"image"_s },
        { u"pin"_s, u"pin-outline"_s },
        { u"pin.fill"_s, u"pin"_s },
        { u"pin.slash"_s, u"pin-off"_s },
        { u"play.fill"_s, u"play"_s },
        { u"plus"_s, u"plus"_s },
        { u"plus.rectangle.on.rectangle"_s, u"plus-box-multiple-outline"_s },
        { u"point.3.connected.trianglepath.dotted"_s, u"graph-outline"_s },
        { u"puzzlepiece.extension"_s, u"puzzle-outline"_s },
        { u"puzzlepiece.extension.fill"_s, u"puzzle"_s },
        { u"questionmark.circle"_s, u"help-circle-outline"_s },
        { u"quote.bubble"_s, u"comment-quote-outline"_s },
        { u"rectangle.dashed"_s, u"selection"_s },
        { u"rectangle.inset.filled.and.person.filled"_s, u"card-account-details-outline"_s },
        { u"rectangle.on.rectangle"_s, u"checkbox-multiple-blank-outline"_s },
        { u"return"_s, u"keyboard-return"_s },
        { u"slash.circle"_s, u"cancel"_s },
        { u"sparkles"_s, u"star-four-points"_s },
        { u"square"_s, u"square-outline"_s },
        { u"square.and.arrow.down"_s, u"tray-arrow-down"_s },
        { u"square.and.pencil"_s, u"square-edit-outline"_s },
        { u"square.grid.2x2.fill"_s, u"view-grid"_s },
        { u"square.stack.3d.down.right"_s, u"layers-outline"_s },
        { u"square.stack.3d.up"_s, u"layers"_s },
        { u"stop.circle.fill"_s, u"stop-circle"_s },
        { u"stop.fill"_s, u"stop"_s },
        { u"sun.max"_s, u"white-balance-sunny"_s },
        { u"tablecells"_s, u"table"_s },
        { u"tag"_s, u"tag-outline"_s },
        { u"text.alignleft"_s, u"format-align-left"_s },
        { u"text.badge.checkmark"_s, u"text-box-check-outline"_s },
        { u"text.bubble"_s, u"message-text-outline"_s },
        { u"text.insert"_s, u"format-text"_s },
        { u"text.viewfinder"_s, u"text-recognition"_s },
        { u"trash"_s, u"trash-can-outline"_s },
        // The font's own "tray" is a flat strip; the inbox outline is the tray meant.
        { u"tray"_s, u"inbox-outline"_s },
        { u"tray.and.arrow.down"_s, u"tray-arrow-down"_s },
        { u"video"_s, u"video-outline"_s },
        { u"video.fill"_s, u"video"_s },
        { u"viewfinder"_s, u"crop-free"_s },
        { u"wand.and.sparkles"_s, u"auto-fix"_s },
        { u"wand.and.stars"_s, u"creation"_s },
        { u"waveform"_s, u"waveform"_s },
        { u"waveform.and.mic"_s, u"microphone-outline"_s },
        { u"xmark"_s, u"close"_s },
        { u"xmark.circle"_s, u"close-circle-outline"_s },
        { u"xmark.circle.fill"_s, u"close-circle"_s },
    };
    // The rows live until the program exits, so handing out a reference is valid and spares
    // callers a copy of the whole hash.
    return rows;
}

} // namespace

namespace SymbolTable {

// The match is exact and case-sensitive, with no fallback from a variant to its base: "gearshape"
// gives "cog", while "gearshape.fill" has no row and gives an empty string.
QString iconName(const QString &symbol)
{
    // value() returns a default-constructed QString for a missing key and adds no row. Callers can
    // look that empty name up without a special case, because parseCodepoints() accepts only names
    // of one or more characters and so never stores an empty key.
    return table().value(symbol);
}

// Takes the keys of the table, so a symbol appears once even when its glyph is shared. Mapping the
// result through iconName() can therefore give fewer distinct glyph names than there are symbols,
// which is why Symbols gathers them in a set.
QStringList symbols()
{
    QStringList names = table().keys();
    // QHash keeps its keys in no defined order, and that order can differ from one run to the
    // next. Sorting gives callers the same list each time, by plain character comparison: "doc"
    // comes before "doc.fill", which comes before "doc.on.doc".
    names.sort();
    return names;
}

// Scans the whole text for lines shaped like a list entry and skips everything else, so comments,
// braces and other declarations need no handling of their own. A null `only` keeps every entry,
// whereas an empty set keeps none. Empty input, or input without a matching line, gives an empty
// hash and a count of 0. If a name is listed twice, the later code point wins in the hash, but
// both lines are counted.
QHash<QString, char32_t> parseCodepoints(const QByteArray &scssVariables, const QSet<QString> *only, qsizetype *listed)
{
    // Group 1 is the quoted glyph name in lower-case letters, digits and hyphens; group 2 is the
    // code point, four to six hex digits without a prefix. MultilineOption lets ^ and $ match at
    // each line rather than only at the ends of the text. The comma is optional so that a last
    // entry without one still counts, and the trailing \s* also takes the carriage return of a
    // CRLF line. The raw string needs its own "re" delimiter because the pattern contains a
    // closing parenthesis followed by a quote, which would end a plain raw string early.
    static const QRegularExpression line(
        uR"re(^\s*"([a-z0-9-]+)":\s*([0-9A-Fa-f]{4,6}),?\s*$)re"_s, QRegularExpression::MultilineOption);
    QHash<QString, char32_t> codepoints;
    qsizetype names = 0;
    const QString text = QString::fromUtf8(scssVariables);
    // The iterator finds matches one at a time as the loop advances, so the thousands of entries
    // are never held as match objects together.
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        bool ok = false;
        // For "F0004" this gives 0xF0004, or 983044. That is beyond 0xFFFF and does not fit a
        // single QChar, hence the char32_t values. Six hex digits reach at most 16777215, which
        // fits a uint, so the conversion succeeds for whatever the pattern lets through; the check
        // below starts to matter if the pattern is widened.
        const uint value = match.capturedView(2).toUInt(&ok, 16);
        if (!ok)
            continue;
        // Counted before the filter, so the total describes the font's list and not the result:
        // three entries with one of them in `only` give a count of 3 and a hash of one.
        ++names;
        QString name = match.captured(1);
        // The name is tested before it is moved into the hash; after the move its content must not
        // be relied on.
        if (!only || only->contains(name))
            codepoints.insert(std::move(name), char32_t(value));
    }
    // Written even when it is 0, so a caller's earlier value does not survive a list without
    // entries.
    if (listed)
        *listed = names;
    return codepoints;
}

} // namespace SymbolTable
