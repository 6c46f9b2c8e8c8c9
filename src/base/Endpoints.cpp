#include "base/Endpoints.h"

#include "base/Logging.h"

#include "BuildConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

Endpoints &table()
{
    static Endpoints endpoints = Endpoints::defaults();
    return endpoints;
}

} // namespace

Endpoints Endpoints::defaults()
{
    Endpoints e;
    e.backend = QUrl(QString::fromUtf8(BuildConfig::backendUrl));
    e.anthropic = QUrl(u"https://api.anthropic.com"_s);
    e.openAI = QUrl(u"https://api.openai.com"_s);
    e.gemini = QUrl(u"https://generativelanguage.googleapis.com"_s);
    e.deepseek = QUrl(u"https://api.deepseek.com"_s);
    e.perplexity = QUrl(u"https://api.perplexity.ai"_s);
    e.openRouter = QUrl(u"https://openrouter.ai/api"_s);
    e.githubAPI = QUrl(u"https://api.github.com"_s);
    e.githubWeb = QUrl(u"https://github.com"_s);
    e.googleAccounts = QUrl(u"https://accounts.google.com"_s);
    e.googleOAuth = QUrl(u"https://oauth2.googleapis.com"_s);
    e.googleCalendar = QUrl(u"https://www.googleapis.com"_s);
    e.gmail = QUrl(u"https://gmail.googleapis.com"_s);
    e.linear = QUrl(u"https://api.linear.app"_s);
    e.slack = QUrl(u"https://slack.com/api/"_s);
    e.notion = QUrl(u"https://api.notion.com/v1/"_s);
    e.granola = QUrl(u"https://mcp.granola.ai/mcp"_s);
    e.modelHub = QUrl(u"https://huggingface.co"_s);
    e.updateFeed = QUrl(QString::fromUtf8(BuildConfig::updateFeedUrl));
    return e;
}

Endpoints &Endpoints::shared()
{
    return table();
}

void Endpoints::setShared(const Endpoints &endpoints)
{
    table() = endpoints;
}

QStringList Endpoints::applyOverrideFile()
{
    const QString path = qEnvironmentVariable(overrideFileVariable);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcBase, "The endpoints file named by %s could not be read.", overrideFileVariable);
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        qCWarning(lcBase, "The endpoints file named by %s is not a JSON object.", overrideFileVariable);
        return {};
    }
    static const std::pair<const char16_t *, QUrl Endpoints::*> entries[] = {
        { u"backend", &Endpoints::backend },
        { u"anthropic", &Endpoints::anthropic },
        { u"openAI", &Endpoints::openAI },
        { u"gemini", &Endpoints::gemini },
        { u"deepseek", &Endpoints::deepseek },
        { u"perplexity", &Endpoints::perplexity },
        { u"openRouter", &Endpoints::openRouter },
        { u"githubAPI", &Endpoints::githubAPI },
        { u"githubWeb", &Endpoints::githubWeb },
        { u"googleAccounts", &Endpoints::googleAccounts },
        { u"googleOAuth", &Endpoints::googleOAuth },
        { u"googleCalendar", &Endpoints::googleCalendar },
        { u"gmail", &Endpoints::gmail },
        { u"linear", &Endpoints::linear },
        { u"slack", &Endpoints::slack },
        { u"notion", &Endpoints::notion },
        { u"granola", &Endpoints::granola },
        { u"modelHub", &Endpoints::modelHub },
        { u"updateFeed", &Endpoints::updateFeed },
    };
    const QJsonObject object = doc.object();
    QStringList applied;
    for (const auto &[key, entry] : entries) {
        const QString name = QString::fromUtf16(key);
        const QUrl url(object.value(name).toString(), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()
            || (url.scheme() != u"http"_s && url.scheme() != u"https"_s))
            continue;
        table().*entry = url;
        applied.append(name);
    }
    if (!applied.isEmpty())
        qCWarning(lcBase, "Service addresses replaced from the endpoints file: %s.",
            qUtf8Printable(applied.join(u", "_s)));
    return applied;
}

QUrl Endpoints::appending(const QUrl &base, QStringView path)
{
    QUrl url = base;
    url.setQuery(QString());
    url.setFragment(QString());
    QString basePath = url.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    QStringView tail = path;
    while (tail.startsWith(u'/'))
        tail = tail.sliced(1);
    url.setPath(QString(basePath % u'/' % tail), QUrl::TolerantMode);
    return url;
}

Endpoints::ScopedOverride::ScopedOverride(const Endpoints &endpoints)
    : m_previous(table())
{
    table() = endpoints;
}

Endpoints::ScopedOverride::ScopedOverride(QUrl Endpoints::*entry, const QUrl &url)
    : m_previous(table())
{
    table().*entry = url;
}

Endpoints::ScopedOverride::~ScopedOverride()
{
    table() = m_previous;
}
