/*
 * Turns an application's accessibility tree into text. One bounded walk from the focused window
 * gathers cleaned, de-duplicated lines by region and reports a page, a thin page, a window without
 * web content or no window. Two coroutines run it on a worker thread: the browser read repeats it
 * while the tree may still be filling, the plain window read takes what one walk gives. Separate
 * smaller walks find the page's host and touch the tree without reading its text.
 */
#include "context/screen/DocumentRead.h"

#include "base/async/Clock.h"
#include "base/text/Graphemes.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <QCoroFuture>

#include <deque>

Q_LOGGING_CATEGORY(lcScreenContext, "tamsorvell.pravel.ScreenContext")

using namespace std::chrono_literals;

namespace {

constexpr qsizetype maxEntries = 12000;
// Both budgets count graphemes plus one per line for the joining newline. Only a spent body budget
// ends the walk; once the chrome budget is gone, further chrome lines are dropped and the walk
// goes on.
constexpr qsizetype bodyBudget = 60000;
constexpr qsizetype chromeBudget = 12000;
// The highest count still treated as thin. A single 199-character line is charged 200 with its
// newline and passes; a 198-character line is charged 199 and does not.
constexpr qsizetype thinPageLimit = 199;
constexpr int attempts = 10;
constexpr int walkTimeoutMs = 2000;
constexpr int shortTimeoutMs = 1000;
constexpr int primeLimit = 400;
constexpr int hostSearchLevels = 6;

// Roles whose value is read. A heading is also in the label list and gives value, title and
// description in that order; a text field gives its value alone.
const QStringList &valueRoles()
{
    static const QStringList roles { QStringLiteral("AXStaticText"), QStringLiteral("AXHeading"),
        QStringLiteral("AXTextArea"), QStringLiteral("AXTextField"), QStringLiteral("AXCell"), QStringLiteral("AXRow"),
        QStringLiteral("AXLink"), QStringLiteral("AXListItem"), QStringLiteral("AXWebArea") };
    return roles;
}

const QStringList &labelRoles()
{
    static const QStringList roles { QStringLiteral("AXHeading"), QStringLiteral("AXButton"), QStringLiteral("AXCell"),
        QStringLiteral("AXRow"), QStringLiteral("AXLink"), QStringLiteral("AXListItem"), QStringLiteral("AXWebArea") };
    return roles;
}

const QSet<QString> &chromeSubroles()
{
    static const QSet<QString> subroles { QStringLiteral("AXLandmarkNavigation"), QStringLiteral("AXLandmarkBanner"),
        QStringLiteral("AXLandmarkComplementary"), QStringLiteral("AXLandmarkContentInfo"),
        QStringLiteral("AXLandmarkSearch") };
    return subroles;
}

const QString webAreaRole = QStringLiteral("AXWebArea");

// A desktop window's own bars: their buttons and tooltips are furniture, read after the document.
bool isWindowBar(const std::optional<QString> &role)
{
    return role && (*role == QLatin1String("AXToolbar") || *role == QLatin1String("AXMenuBar"));
}

// The range covers LF, VT, FF and CR. CR LF breaks twice, and cleanLines drops the empty piece
// between.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

AccessibleElementPtr startingWindow(AccessibleElement &application)
{
    if (auto focused = application.focusedWindow())
        return focused;
    auto windows = application.windows();
    return windows.empty() ? nullptr : windows.front();
}

// An element waiting for its visit. The flag and region are its parent's, carried here because the
// stack keeps no path back up.
struct Entry {
    AccessibleElementPtr element;
    bool insideWebArea = false;
    ScreenRegion region = ScreenRegion::content;
};

} // namespace

namespace DocumentRead {

const QStringList &browserIdentifiers()
{
    static const QStringList identifiers {
        QStringLiteral("google-chrome"),
        QStringLiteral("google-chrome-beta"),
        QStringLiteral("google-chrome-unstable"),
        QStringLiteral("chromium"),
        QStringLiteral("chromium-browser"),
        QStringLiteral("org.chromium.chromium"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("com.microsoft.edge"),
        QStringLiteral("brave-browser"),
        QStringLiteral("com.brave.browser"),
        QStringLiteral("opera"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("firefox"),
        QStringLiteral("firefox-esr"),
        QStringLiteral("firefoxdeveloperedition"),
        QStringLiteral("org.mozilla.firefox"),
    };
    return identifiers;
}

bool isBrowser(const RunningApplication &application)
{
    const QString id = application.identifier.toLower();
    if (id.isEmpty())
        return false;
    for (const QString &known : browserIdentifiers()) {
        // Accepts a known identifier followed by a dot, as in "firefox.desktop", but not
        // "firefox-nightly", where a hyphen follows.
        if (id == known || (id.startsWith(known) && id.size() > known.size() && id.at(known.size()) == u'.'))
            return true;
    }
    return false;
}

// Chrome is sticky: a main landmark inside a navigation landmark stays chrome. The other way
// round, a search landmark inside main turns chrome for itself and its descendants.
ScreenRegion region(ScreenRegion inherited, const std::optional<QString> &subrole)
{
    if (inherited == ScreenRegion::chrome || !subrole)
        return inherited;
    if (*subrole == QLatin1String("AXLandmarkMain"))
        return ScreenRegion::main;
    if (chromeSubroles().contains(*subrole))
        return ScreenRegion::chrome;
    return inherited;
}

QStringList cleanLines(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList lines;
    qsizetype start = 0;
    // Runs one step past the end to close the last piece; the size test must come first to keep
    // at() in range. "A \t b\r\n\nc" gives "A b" and "c".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        QString piece = text.mid(start, i - start);
        start = i + 1;
        piece.replace(whitespace, QStringLiteral(" "));
        piece = piece.trimmed();
        if (!piece.isEmpty())
            lines.append(piece);
    }
    return lines;
}

QStringList texts(AccessibleElement &element, const std::optional<QString> &role)
{
    QStringList result;
    if (!role)
        return result;
    if (valueRoles().contains(*role)) {
        if (auto value = element.value())
            result.append(*value);
    }
    if (labelRoles().contains(*role)) {
        if (auto title = element.title())
            result.append(*title);
        if (auto description = element.description())
            result.append(*description);
    }
    return result;
}

std::optional<QString> host(AccessibleElement &webArea)
{
    const auto address = webArea.url();
    if (!address)
        return std::nullopt;
    QString hostName = QUrl(*address).host().toLower();
    if (hostName.isEmpty())
        return std::nullopt;
    if (hostName.startsWith(QLatin1String("www.")))
        hostName.remove(0, 4);
    return hostName;
}

// Walks depth first on an explicit stack, so deep nesting cannot exhaust the call stack. The
// amount of page text decides the outcome: enough gives Captured; too little gives ThinPage if a
// web area was met, otherwise NoWebContent with the window's text.
FullDocumentOutcome walkDocument(AccessibleElement &application, const QString &appName)
{
    const AccessibleElementPtr window = startingWindow(application);
    if (!window)
        return NoWindow {};

    std::vector<Entry> stack { { window, false, ScreenRegion::content } };
    QSet<quint64> visited;
    QSet<QString> seenLines;
    QStringList buckets[3];
    qsizetype taken = 0;
    qsizetype bodyChars = 0;
    qsizetype chromeChars = 0;
    qsizetype pageChars = 0;
    bool webAreaSeen = false;
    std::optional<QString> pageTitle;

    while (!stack.empty()) {
        Entry entry = std::move(stack.back());
        stack.pop_back();
        // Reaching either limit ends the walk but keeps what was gathered. Repeated elements count
        // towards the entry limit too, so a cyclic tree also comes to an end.
        if (taken >= maxEntries || bodyChars > bodyBudget - 1)
            break;
        ++taken;
        AccessibleElement &element = *entry.element;
        const quint64 identity = element.identity();
        if (visited.contains(identity))
            continue;
        visited.insert(identity);

        const auto role = element.role();
        const bool isWebArea = role && *role == webAreaRole;
        const bool inside = entry.insideWebArea || isWebArea;
        webAreaSeen = webAreaSeen || isWebArea;
        const auto subrole = element.subrole();
        const ScreenRegion elementRegion = isWindowBar(role) ? ScreenRegion::chrome : region(entry.region, subrole);

        // The first web area with a usable title names the page. The title is marked as seen
        // before the text pass below, which would otherwise add it to a bucket again. It is
        // charged to no budget.
        if (isWebArea && !pageTitle) {
            if (auto title = element.title()) {
                const QStringList lines = cleanLines(*title);
                if (!lines.isEmpty()) {
                    pageTitle = lines.first();
                    seenLines.insert(lines.first());
                }
            }
        }

        // A password field's value is not requested, and buttons inside a page are left out, while
        // buttons outside one give their labels. The children are walked either way.
        const bool secure = subrole && *subrole == QLatin1String("AXSecureTextField");
        const bool webButton = inside && role && *role == QLatin1String("AXButton");
        if (!secure && !webButton) {
            const bool isChrome = elementRegion == ScreenRegion::chrome;
            for (const QString &text : texts(element, role)) {
                for (const QString &line : cleanLines(text)) {
                    if (seenLines.contains(line))
                        continue;
                    // Marked before the budget test, so the first place a line is met settles its
                    // region, and a line cut or dropped there is not tried again.
                    seenLines.insert(line);
                    const qsizetype remaining = isChrome ? chromeBudget - chromeChars : bodyBudget - bodyChars;
                    if (remaining < 1)
                        break;
                    const qsizetype length = Graphemes::count(line);
                    // Cuts on a grapheme boundary. With 10 left, a 25-character line keeps 10 and
                    // is charged 11, which puts the count one over budget, so the next line of
                    // that kind is dropped.
                    const QString kept
                        = length <= remaining ? line : line.left(Graphemes::offsetAfter(line, remaining));
                    const qsizetype amount = std::min(length, remaining) + 1;
                    // The enumerator's value is the bucket index, so the values of ScreenRegion
                    // must stay within 0 to 2.
                    buckets[static_cast<int>(elementRegion)].append(kept);
                    (isChrome ? chromeChars : bodyChars) += amount;
                    // Page text counts whichever region it is in, so a page made up of navigation
                    // links can still pass the thin-page test.
                    if (inside)
                        pageChars += amount;
                }
            }
        }

        auto children = element.children();
        // Pushed in reverse so that the first child is popped next and lines keep the order of the
        // tree.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(Entry { std::move(*it), inside, elementRegion });
    }

    QStringList parts;
    if (pageTitle)
        parts.append(*pageTitle);
    // Main text leads and chrome comes last, wherever they lay in the window.
    for (const ScreenRegion r : { ScreenRegion::main, ScreenRegion::content, ScreenRegion::chrome })
        parts.append(buckets[static_cast<int>(r)]);
    const QString joined = parts.join(u'\n').trimmed();
    if (pageChars <= thinPageLimit) {
        if (webAreaSeen)
            return ThinPage { pageChars, bodyChars + chromeChars };
        return NoWebContent { bodyChars + chromeChars, joined };
    }
    qCDebug(lcScreenContext,
        "Full-document read captured %lld chars (%lld of page text) across %lld accessibility nodes from %s.",
        static_cast<long long>(Graphemes::count(joined)), static_cast<long long>(pageChars),
        static_cast<long long>(taken), qUtf8Printable(appName));
    return Captured { joined, pageTitle };
}

// Searches level by level, so the web area nearest the window wins over pages embedded deeper. One
// without a host does not end the search; its children are still looked at.
std::optional<QString> sourceDomain(AccessibleElement &application)
{
    const AccessibleElementPtr window = startingWindow(application);
    if (!window)
        return std::nullopt;
    std::vector<AccessibleElementPtr> level { window };
    QSet<quint64> met;
    for (int depth = 0; depth < hostSearchLevels && !level.empty(); ++depth) {
        std::vector<AccessibleElementPtr> next;
        for (const auto &element : level) {
            const quint64 identity = element->identity();
            if (met.contains(identity))
                continue;
            met.insert(identity);
            const auto role = element->role();
            if (role && *role == webAreaRole) {
                if (auto found = host(*element))
                    return found;
            }
            for (auto &child : element->children())
                next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    return std::nullopt;
}

// Visits up to 400 entries and keeps nothing: the identity and children queries are its whole
// effect, so the visiting order does not matter.
void prime(AccessibleElement &application)
{
    const AccessibleElementPtr window = application.focusedWindow();
    if (!window)
        return;
    std::vector<AccessibleElementPtr> stack { window };
    QSet<quint64> visited;
    int taken = 0;
    while (!stack.empty() && taken < primeLimit) {
        AccessibleElementPtr element = std::move(stack.back());
        stack.pop_back();
        ++taken;
        const quint64 identity = element->identity();
        if (visited.contains(identity))
            continue;
        visited.insert(identity);
        for (auto &child : element->children())
            stack.push_back(std::move(child));
    }
}

// Walks once, without retries; a thin page or a missing window gives none. The name is taken by
// value because the coroutine can outlive the caller's string, and the platform must outlive the
// worker.
QCoro::Task<std::optional<QString>> readWindowText(ScreenPlatform *platform, qint32 pid, QString appName)
{
    if (!platform->accessibilityTrusted())
        co_return std::nullopt;
    // The element is obtained and released inside the worker; only the outcome comes back.
    auto future = QtConcurrent::run([platform, pid, appName]() -> FullDocumentOutcome {
        const AccessibleElementPtr application = platform->applicationElement(pid, walkTimeoutMs);
        if (!application)
            return NoWindow {};
        return walkDocument(*application, appName);
    });
    const FullDocumentOutcome outcome = co_await future;
    QString text;
    if (const auto *captured = std::get_if<Captured>(&outcome))
        text = captured->text;
    else if (const auto *plain = std::get_if<NoWebContent>(&outcome))
        text = plain->windowText;
    if (text.trimmed().isEmpty()) {
        qCDebug(lcScreenContext, "The accessibility tree of %s gave no text.", qUtf8Printable(appName));
        co_return std::nullopt;
    }
    qCDebug(lcScreenContext, "Accessibility read captured %lld chars from %s.",
        static_cast<long long>(Graphemes::count(text)), qUtf8Printable(appName));
    co_return text;
}

// Repeats the walk until one gives Captured, at most ten times; none leaves the caller to get the
// text another way.
QCoro::Task<std::optional<PageRead>> readFullDocument(
    ScreenPlatform *platform, qint32 pid, QString appName, std::stop_token token, Clock *clock)
{
    if (!platform->accessibilityTrusted()) {
        qCDebug(lcScreenContext, "Full-document read skipped for %s: the accessibility bus (AT-SPI) is off.",
            qUtf8Printable(appName));
        co_return std::nullopt;
    }
    FullDocumentOutcome last = NoWindow {};
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) {
            try {
                co_await clock->sleep(250ms, token);
            } catch (...) {
                // A cancelled read drops its pauses and walks on.
            }
        }
        auto future = QtConcurrent::run([platform, pid, appName]() -> FullDocumentOutcome {
            const AccessibleElementPtr application = platform->applicationElement(pid, walkTimeoutMs);
            if (!application)
                return NoWindow {};
            return walkDocument(*application, appName);
        });
        last = co_await future;
        if (const auto *captured = std::get_if<Captured>(&last)) {
            if (attempt > 1)
                qCDebug(lcScreenContext,
                    "Full-document read for %s landed on attempt %d once the accessibility tree had populated.",
                    qUtf8Printable(appName), attempt);
            co_return PageRead { captured->text, captured->title };
        }
        // The first walk may come before the browser exposes any web area, so its NoWebContent is
        // retried; from the second attempt on it ends the read. ThinPage and NoWindow are retried
        // up to the last attempt.
        if (const auto *none = std::get_if<NoWebContent>(&last); none && attempt > 1) {
            qCInfo(lcScreenContext,
                "Full-document read from %s found no web content in %lld chars of window text — the browser is "
                "not exposing an accessibility tree. Using OCR.",
                qUtf8Printable(appName), static_cast<long long>(none->windowChars));
            co_return std::nullopt;
        }
    }
    if (const auto *thin = std::get_if<ThinPage>(&last)) {
        qCInfo(lcScreenContext,
            "Full-document read from %s found only %lld chars of page text inside %lld chars of window text after "
            "%d attempts. Using OCR.",
            qUtf8Printable(appName), static_cast<long long>(thin->pageChars), static_cast<long long>(thin->windowChars),
            attempts);
    } else if (std::holds_alternative<NoWindow>(last)) {
        qCInfo(lcScreenContext, "Full-document read found no accessible window for %s.", qUtf8Printable(appName));
    }
    co_return std::nullopt;
}

} // namespace DocumentRead
