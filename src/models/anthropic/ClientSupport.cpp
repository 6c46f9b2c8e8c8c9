#include "models/anthropic/ClientSupport.h"

#include "models/Transport.h"

namespace AnthropicClient {

QString utf8OrEmpty(const QByteArray &body)
{
    if (!QByteArrayView(body).isValidUtf8())
        return {};
    return QString::fromUtf8(body);
}

QCoro::Task<QByteArray> readWholeBody(QCoro::AsyncGenerator<QByteArray> &lines)
{
    QByteArray body;
    bool first = true;
    auto it = co_await lines.begin();
    while (it != lines.end()) {
        if (body.size() + 1 + (*it).size() > Transport::maxLineBytes)
            throw TransportError(TransportError::Code::tooLarge, QNetworkReply::UnknownContentError);
        if (!first)
            body.append('\n');
        first = false;
        body.append(*it);
        co_await ++it;
    }
    co_return body;
}

} // namespace AnthropicClient
