/*
 * Answers mail searches and message reads from the SQLite index and the message files behind it. A
 * search bounds its input, queries subjects and senders in SQL, then, if there are free-text
 * terms, reads the bodies of the newest filtered messages and merges both sets by date. selectRows
 * is the single path from database rows to MailMessage values, for searches and reads alike.
 * SQLite exceptions in those queries are turned into StoreError, the type the callers handle. The
 * functions keep no state of their own between calls; what persists is in the MaildirIndex passed
 * in.
 */
#include "platform/mail/LocalMailStore.h"

#include "base/text/Graphemes.h"
#include "platform/mail/LocalMailLogic.h"
#include "platform/mail/MaildirIndex.h"
#include "platform/mail/MaildirLayout.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>

#include <dirent.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMailStore, "tamsorvell.pravel.MailStore")

namespace LocalMailStore {

namespace {

/// "%value%" with the LIKE wildcards of the value escaped (the statements say ESCAPE '\').
QString mailLikePattern(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 2);
    for (const QChar c : value) {
        // The escape character itself must be escaped too, or a backslash in the value would
        // change the meaning of the character after it. The value 50%_a becomes %50\%\_a%.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return u'%' + escaped + u'%';
}

// Accepts an optional sign and decimal digits, nothing else: "+12" gives 12, while "", "-" and "
// 12" give nothing. The digit check comes first because toLongLong ignores surrounding white
// space. A number beyond 64 bits also gives nothing.
std::optional<qint64> mailMessageNumber(const QString &id)
{
    const qsizetype from = (id.startsWith(u'+') || id.startsWith(u'-')) ? 1 : 0;
    if (from == id.size())
        return std::nullopt;
    for (qsizetype i = from; i < id.size(); ++i) {
        if (id.at(i) < u'0' || id.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = id.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString mailColumnText(SQLite::Statement &statement, int column)
{
    // The outer joins in selectRows yield NULL for a message without a subject, sender or mailbox
    // row; that becomes an empty text.
    const SQLite::Column value = statement.getColumn(column);
    return value.isNull() ? QString() : QString::fromUtf8(value.getText());
}

// A bounce's "MAILER DAEMON <>" has a name and no address: show the name alone.
QString mailRowSender(const QString &address, const QString &name)
{
    if (name.isEmpty())
        return address;
    if (address.isEmpty())
        return name;
    return name + u" <"_s + address + u'>';
}

// Runs `f` and rethrows an SQLite exception as StoreError::indexUnavailable with the SQLite text.
// A StoreError thrown by `f` passes through unchanged.
template <typename F> auto withIndexErrors(F f) -> decltype(f())
{
    try {
        return f();
    } catch (const SQLite::Exception &error) {
        throw StoreError::indexUnavailable(QString::fromUtf8(error.what()));
    }
}

} // namespace

// Ready means that the root is a Maildir itself or has at least one direct subfolder that is one.
// A root that opens but holds neither counts as not configured, the same as a missing one.
Availability availability(const QString &home, const QString &configuredRoot)
{
    const QString root = MaildirLayout::resolveRoot(home, configuredRoot);
    if (root.isEmpty())
        return Availability::notConfigured();
    DIR *dir = ::opendir(QFile::encodeName(root).constData());
    if (!dir) {
        // errno is saved at once, before a later call can overwrite it. Only the two permission
        // errors mean access denied.
        const int error = errno;
        return (error == EACCES || error == EPERM) ? Availability::accessDenied() : Availability::notConfigured();
    }
    QStringList children;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Some file systems do not report an entry's type, so unknown entries are kept and left
        // for isMaildir to decide.
        if (name != "." && name != ".." && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))
            children.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    if (MaildirLayout::isMaildir(root))
        return Availability::ready(root);
    for (const QString &child : std::as_const(children)) {
        // cur, new and tmp are the parts of a Maildir, not mail folders, so they are not tried as
        // children.
        if (child != u"cur"_s && child != u"new"_s && child != u"tmp"_s
            && MaildirLayout::isMaildir(root + u'/' + child))
            return Availability::ready(root);
    }
    return Availability::notConfigured();
}

// `conditions` are SQL text joined with AND and must hold at least one entry, since an empty WHERE
// does not parse. Values belong in `bindings`, in the order of the question marks across all
// conditions. Rows come newest first, and a limit below 1 is raised to 1.
QList<Row> selectRows(SQLite::Database &db, const QStringList &conditions, const QList<Binding> &bindings,
    int limit, const QTimeZone &zone)
{
    const QString sql = QStringList {
        u"SELECT m.ROWID, m.conversation_id, m.date_received, m.subject_prefix,"_s,
        u"       s.subject, a.address, a.comment, mb.url"_s,
        u"FROM messages m"_s,
        u"LEFT JOIN subjects s ON s.ROWID = m.subject"_s,
        u"LEFT JOIN addresses a ON a.ROWID = m.sender"_s,
        u"LEFT JOIN mailboxes mb ON mb.ROWID = m.mailbox"_s,
        u"WHERE "_s + conditions.join(u" AND "_s),
        u"ORDER BY m.date_received DESC"_s,
        u"LIMIT "_s + QString::number(std::max(limit, 1)),
    }.join(u'\n');
    return withIndexErrors([&] {
        SQLite::Statement statement(db, sql.toStdString());
        // SQLite numbers parameters from 1.
        int position = 1;
        for (const Binding &binding : bindings) {
            if (const auto *text = std::get_if<QString>(&binding))
                statement.bind(position, text->toStdString());
            else
                statement.bind(position, static_cast<int64_t>(std::get<qint64>(binding)));
            ++position;
        }
        QList<Row> rows;
        while (statement.executeStep()) {
            Row row;
            row.received = statement.getColumn(2).getInt64();
            row.mailboxURL = mailColumnText(statement, 7);
            MailText::MailMessage &message = row.message;
            message.id = QString::number(statement.getColumn(0).getInt64());
            message.threadID = QString::number(statement.getColumn(1).getInt64());
            message.from = mailRowSender(mailColumnText(statement, 5), mailColumnText(statement, 6));
            const QString prefix = mailColumnText(statement, 3);
            // Prefix and subject are joined before decoding, so encoded words that meet at the
            // seam are handled as one header value.
            message.subject = LocalMailLogic::decodeEncodedWords(prefix + mailColumnText(statement, 4));
            // The C locale keeps day and month names in English whatever the system language; the
            // hour is that of `zone`.
            message.date = QLocale::c().toString(
                QDateTime::fromSecsSinceEpoch(row.received, zone), u"ddd, d MMM yyyy HH:mm"_s);
            message.labels = QStringList { mailboxLabel(row.mailboxURL) };
            rows.append(std::move(row));
        }
        return rows;
    });
}

QString mailboxLabel(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || url.isEmpty())
        return {};
    QStringList pieces;
    // The path is split while still percent-encoded and each piece is decoded afterwards, so an
    // escaped slash does not split a name. The path /Work/Tax%20forms gives "Work/Tax forms". An
    // empty or invalid URL gives an empty label.
    for (const QString &piece : parsed.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        pieces.append(QUrl::fromPercentEncoding(piece.toUtf8()));
    return pieces.join(u'/');
}

// Tells whether messages older than the scanned ones could still belong in the result. Fewer
// scanned rows than the limit means that nothing was left out. Otherwise the answer is no only for
// a full page whose last row is newer than the oldest scanned one: with that one at 1000, a last
// row at 1500 settles the page, but one at 1000 does not, as an unscanned message may share that
// second.
bool isScanTruncated(qsizetype scannedRows, const QList<Row> &rows, int maxResults, qint64 oldestScannedReceived)
{
    if (scannedRows < bodyScanLimit)
        return false;
    return rows.size() < maxResults || rows.isEmpty() || rows.last().received <= oldestScannedReceived;
}

QString loadBody(MaildirIndex &index, qint64 id)
{
    const std::optional<QString> path = index.messageFile(id);
    QFile file(path.value_or(QString()));
    // Without a path the file has an empty name, but the check on `path` comes first and open is
    // not tried. A missing path and an unreadable file give the same error.
    if (!path || !file.open(QIODevice::ReadOnly))
        throw StoreError::messageNotFound(QString::number(id));
    return LocalMailLogic::bodyText(file.readAll());
}

namespace {

// A value cut to the length a search takes, on a character boundary.
QString boundedTerm(const QString &value)
{
    if (value.size() <= maxTermLength)
        return value;
    return value.left(Graphemes::offsetAfter(value, maxTermLength));
}

std::optional<QString> boundedTerm(const std::optional<QString> &value)
{
    return value ? std::optional(boundedTerm(*value)) : std::nullopt;
}

SearchResult searchBounded(MaildirIndex &index, const Query &query, const QTimeZone &zone);

} // namespace

// Works on a copy of the query with long values cut and surplus terms dropped from the end, which
// bounds the size of the SQL statement and the work per body. Quotes still around a term count
// toward its length, because termText removes them later.
SearchResult search(MaildirIndex &index, const Query &asked, const QTimeZone &zone)
{
    Query query = asked;
    query.from = boundedTerm(query.from);
    query.to = boundedTerm(query.to);
    query.subject = boundedTerm(query.subject);
    if (query.freeText.size() > maxSearchTerms)
        query.freeText.resize(maxSearchTerms);
    for (QString &term : query.freeText)
        term = boundedTerm(term);
    try {
        return searchBounded(index, query, zone);
    } catch (const StoreError &error) {
        // Only an index failure is reported as a failed search; other kinds reach the caller as
        // they are.
        if (error.kind() != StoreError::Kind::indexUnavailable)
            throw;
        qCWarning(lcMailStore, "A local mail search did not run.");
        throw StoreError::searchFailed();
    }
}

namespace {

SearchResult searchBounded(MaildirIndex &index, const Query &query, const QTimeZone &zone)
{
    SQLite::Database &db = index.database();
    // Each condition with question marks must be followed by the same number of bindings, in the
    // same order, because selectRows binds by position. The sender filter, for instance, adds two
    // marks and so the same pattern twice.
    QStringList conditions { u"m.deleted = 0"_s };
    QList<Binding> bindings;
    if (query.from) {
        conditions.append(u"(a.address LIKE ? ESCAPE '\\' OR a.comment LIKE ? ESCAPE '\\')"_s);
        bindings << mailLikePattern(*query.from) << mailLikePattern(*query.from);
    }
    if (query.subject) {
        conditions.append(u"s.subject LIKE ? ESCAPE '\\'"_s);
        bindings << mailLikePattern(*query.subject);
    }
    if (query.to) {
        // EXISTS instead of a join keeps a message with several matching recipients to one row.
        conditions.append(u"EXISTS (SELECT 1 FROM recipients r JOIN addresses ra ON ra.ROWID = r.address\n"
                          "        WHERE r.message = m.ROWID AND (ra.address LIKE ? ESCAPE '\\' OR ra.comment LIKE ? "
                          "ESCAPE '\\'))"_s);
        bindings << mailLikePattern(*query.to) << mailLikePattern(*query.to);
    }
    if (query.newerThan) {
        conditions.append(u"m.date_received > ?"_s);
        bindings << *query.newerThan;
    }
    if (query.olderThan) {
        conditions.append(u"m.date_received < ?"_s);
        bindings << *query.olderThan;
    }
    if (query.unreadOnly)
        conditions.append(u"m.read = 0"_s);
    if (query.hasAttachment)
        conditions.append(u"EXISTS (SELECT 1 FROM attachments at WHERE at.message = m.ROWID)"_s);

    QStringList terms;
    for (const QString &term : query.freeText)
        terms.append(termText(term));
    // The copies take the term conditions, while the originals stay free of them for the body
    // scan, which must also see messages whose subject and sender do not match.
    QStringList allConditions = conditions;
    QList<Binding> allBindings = bindings;
    if (!terms.isEmpty()) {
        QStringList alternatives;
        for (const QString &term : std::as_const(terms)) {
            // One term found in the subject, sender address or sender name is enough here, whereas
            // the body scan below asks for every term. Two terms give two alternatives and six
            // bindings.
            alternatives.append(u"(s.subject LIKE ? ESCAPE '\\' OR a.address LIKE ? ESCAPE '\\' OR a.comment LIKE ? "
                                "ESCAPE '\\')"_s);
            allBindings << mailLikePattern(term) << mailLikePattern(term) << mailLikePattern(term);
        }
        // The outer parentheses are needed because AND binds tighter than OR: without them a match
        // on the second term would bypass the deleted check and the other filters.
        allConditions.append(u'(' + alternatives.join(u" OR "_s) + u')');
    }

    SearchResult result;
    QList<Row> rows = selectRows(db, allConditions, allBindings, query.maxResults, zone);
    if (!terms.isEmpty()) {
        // The newest messages that pass the filters, up to bodyScanLimit, whether or not a term
        // matched them.
        const QList<Row> scanned = selectRows(db, conditions, bindings, bodyScanLimit, zone);
        // Messages already matched by subject or sender are not read again and cannot appear
        // twice.
        QSet<QString> found;
        for (const Row &row : std::as_const(rows))
            found.insert(row.message.id);
        QStringList lowered;
        for (const QString &term : std::as_const(terms))
            lowered.append(term.toLower());
        // Paths come from the index one after another; the files are read and decoded on the pool.
        QList<std::pair<const Row *, QString>> pending;
        for (const Row &row : scanned) {
            if (found.contains(row.message.id))
                continue;
            try {
                if (std::optional<QString> path = index.messageFile(row.message.id.toLongLong()))
                    pending.append({ &row, *path });
            } catch (const StoreError &) {
                // a row whose file cannot be found is passed over
            }
        }
        // Runs on several threads at once, so it uses only its own item and touches neither the
        // index nor the database. No value means an unreadable file; an empty text means a message
        // without usable text.
        const auto bodyOf = [](const std::pair<const Row *, QString> &item) -> std::optional<QString> {
            QFile file(item.second);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt; // a file that does not read is passed over
            return LocalMailLogic::bodyText(file.readAll());
        };
        // Waits for all files and returns the bodies in the order of `pending`, so index i below
        // refers to the same message in both lists.
        const QList<std::optional<QString>> bodies = QtConcurrent::blockingMapped(pending, bodyOf);
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (!bodies.at(i))
                continue;
            const QString haystack = bodies.at(i)->toLower();
            // Both sides are lower-cased by Qt, which covers letters beyond ASCII; SQLite's LIKE
            // by default ignores case for ASCII letters only.
            if (!std::all_of(lowered.cbegin(), lowered.cend(), [&](const QString &t) { return haystack.contains(t); }))
                continue;
            // A copy, so that the snippet can be set without changing the scanned row.
            Row match = *pending.at(i).first;
            const QString cleaned = MailText::cleanBodyText(*bodies.at(i));
            match.message.snippet = cleaned.left(Graphemes::offsetAfter(cleaned, snippetLength));
            rows.append(std::move(match));
        }
        // Body matches were appended at the end, so the list must be sorted again before the cut,
        // or newer body matches would be lost. Being stable, the sort leaves subject and sender
        // matches ahead of body matches received in the same second.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.received > b.received; });
        // The lower bound of 1 agrees with the smallest limit selectRows uses.
        if (rows.size() > query.maxResults)
            rows.resize(std::max(query.maxResults, 1));
        // Judged after the cut, since the last row that remains decides whether older mail could
        // matter. The last scanned row is the oldest because selectRows sorts newest first.
        result.bodyScanTruncated = isScanTruncated(
            scanned.size(), rows, query.maxResults, scanned.isEmpty() ? 0 : scanned.last().received);
    }
    try {
        result.storeNewest = newestReceived(index);
    } catch (const StoreError &) {
        result.storeNewest = std::nullopt; // reported as a store without mail, not as a failure
    }
    for (const Row &row : std::as_const(rows))
        result.messages.append(row.message);
    return result;
}

} // namespace

// Looks the message up by its row number and adds the body to the same header fields a search
// gives. An id that is no number, a number without a row and a body that cannot be loaded all end
// as messageNotFound with the id as the caller wrote it. An index failure in the row query keeps
// its own kind.
MailText::MailMessage readMessage(MaildirIndex &index, const QString &id, const QTimeZone &zone)
{
    const std::optional<qint64> number = mailMessageNumber(id);
    if (!number)
        throw StoreError::messageNotFound(id);
    const QList<Row> rows = selectRows(index.database(), { u"m.ROWID = ?"_s }, { *number }, 1, zone);
    if (rows.isEmpty())
        throw StoreError::messageNotFound(id);
    MailText::MailMessage message = rows.first().message;
    try {
        message.body = loadBody(index, *number);
    } catch (const StoreError &) {
        throw StoreError::messageNotFound(id);
    }
    return message;
}

std::optional<QDateTime> newestReceived(MaildirIndex &index)
{
    return withIndexErrors([&]() -> std::optional<QDateTime> {
        SQLite::Statement statement(index.database(), "SELECT MAX(date_received) FROM messages");
        // MAX over an empty table still returns one row, holding NULL, so the NULL check is what
        // detects a store without mail.
        if (!statement.executeStep() || statement.getColumn(0).isNull())
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(statement.getColumn(0).getInt64(), QTimeZone::utc());
    });
}

// Collects sender and recipient names, addresses and subjects as stored, highest row number first
// within each table. Duplicates are kept and subjects are not decoded.
QStringList vocabulary(MaildirIndex &index)
{
    QStringList words;
    SQLite::Database &db = index.database();
    // The second statement selects NULL as a second column so that one loop can read both results.
    const std::string statements[] = {
        "SELECT address, comment FROM addresses ORDER BY ROWID DESC LIMIT " + std::to_string(vocabularyAddressLimit),
        "SELECT subject, NULL FROM subjects ORDER BY ROWID DESC LIMIT " + std::to_string(vocabularySubjectLimit),
    };
    for (const std::string &sql : statements) {
        // The try is inside the loop, so a failing statement keeps the words read so far and does
        // not stop the next one.
        try {
            SQLite::Statement statement(db, sql);
            while (statement.executeStep()) {
                for (int column = 0; column < 2; ++column) {
                    if (!statement.getColumn(column).isNull())
                        words.append(QString::fromUtf8(statement.getColumn(column).getText()));
                }
            }
        } catch (const SQLite::Exception &) {
            // skipped: the vocabulary only helps respelling
        }
    }
    return words;
}

} // namespace LocalMailStore
