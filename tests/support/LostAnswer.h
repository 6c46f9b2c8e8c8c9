// The answer to a write lost after the request arrived, for the tests of writes sent exactly once.
#pragma once

#include "base/async/ManualClock.h"
#include "support/FakeHttpServer.h"

#include <chrono>

/// The reply to a request that arrives whole and whose answer is lost: none at all (the connection
/// closes), or, when `late`, an answer that comes only after `deadlines` has moved ten minutes on
/// from the request's arrival, past any deadline the client set. A late one advances `deadlines`
/// for every request `server` receives from now on.
inline FakeHttpResponse lostAnswer(FakeHttpServer &server, ManualClock &deadlines, bool late)
{
    if (!late)
        return FakeHttpResponse::noAnswer();
    QObject::connect(&server, &FakeHttpServer::requestReceived, &server,
        [&deadlines] { deadlines.advance(std::chrono::minutes(10)); }, Qt::QueuedConnection);
    return FakeHttpResponse::json(R"({"ok":true})").withHeaderDelay(std::chrono::seconds(1));
}
