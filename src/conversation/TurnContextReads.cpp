/*
 * Decides how a turn's context is read, runs the screen, memory and document reads side by side,
 * and shrinks large screenshots. The deciding functions work out the flags that a `Plan` carries,
 * and `read` turns that plan into three child tasks writing to separate fields of one shared
 * `Results`. The only ordering between the children is a one-shot signal that lets memory wait for
 * the screen when the plan says so. For that reason the screen child has to store its result
 * before it signals.
 */
#include "conversation/TurnContextReads.h"

#include "models/InlineImage.h"

#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/OneShot.h"
#include "base/async/TaskGroup.h"
#include "base/async/WithTimeout.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QImage>

#include <QCoroFuture>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

namespace TurnContextReads {

bool memoryWaitsForScreen(const TurnMemorySource &memory, const QString &modelText, bool isCompose, bool vaultForced)
{
    if (vaultForced)
        return false;
    // Compared with whole terms and case-sensitively, so "it" does not match a term such as
    // "item".
    static const QStringList pointing { u"this"_s, u"these"_s, u"that"_s, u"those"_s, u"here"_s, u"above"_s, u"it"_s,
        u"them"_s, u"him"_s, u"her"_s };
    const QStringList terms = memory.queryTerms(modelText);
    for (const QString &term : terms) {
        if (pointing.contains(term))
            return true;
    }
    // A compose request with no or one significant term says too little to search with, so it
    // waits; with two it does not.
    return isCompose && memory.significantTerms(terms, isCompose).size() < 2;
}

bool vaultRecallRuns(const TurnMemorySource &memory, const QString &modelText, bool forced, bool recallEnabled)
{
    if (!memory.vaultIsConnected())
        return false;
    // Forcing skips both the switch and the term count, but not the connection check above.
    // Unforced, one term is too few and two are enough.
    return forced || (recallEnabled && memory.vaultQueryTerms(modelText).size() > 1);
}

std::optional<QString> previousUserExcerpt(const QList<Message> &messages, const TurnMemorySource &memory)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        // The injected context is stripped before the cut, so it does not use up the 600
        // characters. A shorter text is returned whole. The search ends at the newest user message
        // even if nothing is left of it, which gives an empty string rather than none.
        if (it->role == u"user"_s)
            return memory.stripInjectedContext(it->content).right(previousExcerptCharacters);
    }
    return std::nullopt;
}

MemoryRecallRequest memoryRequest(const Plan &plan, const std::optional<CapturedContext> &screen)
{
    MemoryRecallRequest request;
    request.modelText = plan.modelText;
    // The title is used only when the plan waited. Otherwise the screen result might or might not
    // be there yet, and the request would depend on timing.
    if (plan.memoryWaitsForScreen && screen)
        request.pageTitle = screen->pageTitle;
    request.isCompose = plan.isCompose;
    request.previousUserExcerpt = plan.previousUserExcerpt;
    request.vaultRecall = plan.vaultRecall;
    // Forcing counts only when recall runs at all. This one value then sets the rest together:
    // forced gives a budget of 12000 with memory notes included and no confidence gate, unforced
    // gives 6000 with notes excluded and the gate on.
    request.vaultForced = plan.vaultRecall && plan.vaultForced;
    request.vaultBudget = request.vaultForced ? forcedVaultBudget : vaultBudget;
    request.excludeMemoryNotes = !request.vaultForced;
    request.confidenceGate = !request.vaultForced;
    return request;
}

QCoro::Task<std::shared_ptr<Results>> read(Plan plan, TurnScreenSource *screen, TurnMemorySource *memory,
    TurnDocumentSource *documents, Clock *clock, std::stop_token stop)
{
    // Each child holds its own shared pointer, so the results outlive whichever of them finishes
    // last.
    auto results = std::make_shared<Results>();
    // The memory read that needs the page title waits for the same screen read.
    OneShot<void> screenDone;
    // The second handle has to be taken before `screenDone` is moved into the screen child below.
    OneShot<void> screenWaiter = screenDone;
    TaskGroup<void> group(stop);
    // A cancelled child leaves at once: the turn (and what it was given) may already be gone.
    group.add(
        [results, screen, clock, done = std::move(screenDone)](std::stop_token token) mutable -> QCoro::Task<void> {
            auto capture = [screen](std::stop_token inner) { return screen->awaitCapture(inner); };
            try {
                results->screen = co_await withTimeout(screenBudget, std::move(capture), token, *clock);
            } catch (const TimeoutError &) {
                // A timeout is not passed on: the code continues to the signal, and the memory
                // read goes ahead without a page title.
                results->screen.reset();
            } catch (...) {
                // Other failures are rethrown, but the signal comes first; without it a memory
                // read waiting for the screen would be left waiting.
                results->screen.reset();
                done.resume();
                throw;
            }
            throwIfCancelled(token);
            results->screenEndedAt = clock->now();
            // Signalled after the result is stored, so the woken memory read sees the final screen
            // value.
            done.resume();
        });
    group.add([results, memory, clock, plan, waiter = std::move(screenWaiter)](
                  std::stop_token token) mutable -> QCoro::Task<void> {
        if (plan.memoryWaitsForScreen) {
            auto screenRead = waiter.wait();
            co_await screenRead;
        }
        throwIfCancelled(token);
        // Built only now, after the possible wait, because `results->screen` may have been empty
        // when the child started.
        auto reading = memory->read(memoryRequest(plan, results->screen), token);
        results->memory = co_await reading;
        throwIfCancelled(token);
        results->memoryEndedAt = clock->now();
    });
    group.add([results, documents, clock, plan](std::stop_token token) -> QCoro::Task<void> {
        // Without long documents no search is made and the passages stay none, yet the end time is
        // still recorded.
        if (!plan.documentIDs.isEmpty()) {
            auto finding = documents->passages(plan.modelText, plan.documentIDs, plan.freshDocumentIDs, token);
            results->passages = co_await finding;
        }
        throwIfCancelled(token);
        results->documentsEndedAt = clock->now();
    });
    auto settled = group.resultsSettled();
    // The awaited value is not used, since the children have already written what they found to
    // `results`.
    co_await settled;
    co_return results;
}

QCoro::Task<AnthropicClient::InlineImage> layoutScreenshot(AnthropicClient::InlineImage image)
{
    // The lambda copies the image, so the pool thread does not depend on the coroutine's
    // parameter.
    auto work = QtConcurrent::run([image]() -> AnthropicClient::InlineImage {
        const QImage decoded = QImage::fromData(QByteArray::fromBase64(image.base64.toLatin1()));
        // An image of 1024 by 768 comes back as it was, without a second lossy encoding, while
        // 2048 by 1000 goes on to be re-encoded. If that yields nothing, the original is sent.
        if (decoded.isNull() || std::max(decoded.width(), decoded.height()) <= layoutScreenshotSide)
            return image;
        return jpegInlineImage(decoded, layoutScreenshotSide, 0.85).value_or(image);
    });
    co_return co_await work;
}

} // namespace TurnContextReads
