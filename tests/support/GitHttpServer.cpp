#include "support/GitHttpServer.h"

#include "support/FakeHttpServer.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSemaphore>

using namespace Qt::StringLiterals;

namespace {

FakeHttpResponse gitHttpCgi(const RecordedRequest &request, const QString &projectRoot)
{
    QProcess cgi;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"GIT_PROJECT_ROOT"_s, projectRoot);
    env.insert(u"GIT_HTTP_EXPORT_ALL"_s, u"1"_s);
    env.insert(u"REMOTE_USER"_s, u"x-access-token"_s);
    env.insert(u"REQUEST_METHOD"_s, QString::fromLatin1(request.method));
    env.insert(u"PATH_INFO"_s, request.path);
    const qsizetype q = request.target.indexOf('?');
    env.insert(u"QUERY_STRING"_s, q < 0 ? QString() : QString::fromLatin1(request.target.mid(q + 1)));
    env.insert(u"CONTENT_TYPE"_s, QString::fromLatin1(request.header("Content-Type")));
    env.insert(u"CONTENT_LENGTH"_s, QString::number(request.body.size()));
    if (request.hasHeader("Content-Encoding"))
        env.insert(u"HTTP_CONTENT_ENCODING"_s, QString::fromLatin1(request.header("Content-Encoding")));
    if (request.hasHeader("Git-Protocol"))
        env.insert(u"GIT_PROTOCOL"_s, QString::fromLatin1(request.header("Git-Protocol")));
    cgi.setProcessEnvironment(env);
    cgi.start(u"/usr/lib/git-core/git-http-backend"_s, {});
    cgi.write(request.body);
    cgi.closeWriteChannel();
    cgi.waitForFinished(60000);
    const QByteArray out = cgi.readAllStandardOutput();
    qsizetype split = out.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    if (split < 0) {
        split = out.indexOf("\n\n");
        skip = 2;
    }
    if (split < 0)
        return FakeHttpResponse::empty(500);
    FakeHttpResponse response = FakeHttpResponse::bytes(out.mid(split + skip), QByteArray());
    for (const QByteArray &line : out.left(split).split('\n')) {
        const QByteArray l = line.trimmed();
        const qsizetype colon = l.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = l.left(colon).trimmed();
        const QByteArray value = l.mid(colon + 1).trimmed();
        if (name.compare("Status", Qt::CaseInsensitive) == 0)
            response.status = value.left(3).toInt();
        else
            response.headers.append(std::pair<QByteArray, QByteArray>(name, value));
    }
    return response;
}

} // namespace

GitHttpServer::GitHttpServer(QString projectRoot, QString token)
    : m_projectRoot(std::move(projectRoot))
    , m_token(std::move(token))
{
}

GitHttpServer::~GitHttpServer()
{
    quit();
    wait();
}

bool GitHttpServer::startServing()
{
    start();
    while (m_port.load() == 0 && !m_failed.load())
        QThread::msleep(5);
    return !m_failed.load();
}

QUrl GitHttpServer::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_port.load()));
}

void GitHttpServer::run()
{
    FakeHttpServer server;
    const QByteArray expected = "Basic " + QByteArray("x-access-token:" + m_token.toUtf8()).toBase64();
    server.onPrefix("*", u"/"_s).reply([this, expected](const RecordedRequest &request) {
        if (request.header("Authorization") != expected) {
            ++m_refused;
            FakeHttpResponse r = FakeHttpResponse::empty(401);
            r.headers.append(std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"git\""));
            return r;
        }
        ++m_authorized;
        return gitHttpCgi(request, m_projectRoot);
    });
    if (!server.start()) {
        m_failed = true;
        return;
    }
    m_port = server.port();
    exec();
}
