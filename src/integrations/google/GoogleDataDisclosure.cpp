/*
 * Holds the wording about Google access and derives both the requested scopes and the notice's
 * maps from it. Every entry of items() pairs its text with the scopes behind it; scopes() flattens
 * the scopes, while noticeItems() keeps the display fields alone. Nothing is cached, so a change
 * in items() reaches both at the next call.
 */
#include "integrations/google/GoogleDataDisclosure.h"

#include "base/Endpoints.h"
#include "integrations/google/GoogleOAuth.h"

#include "BuildConfig.h"

#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace GoogleDataDisclosure {

QList<Item> items(bool includeMail)
{
    QList<Item> list;
    list.append({ { QString(GoogleOAuth::calendarScope) }, u"calendar"_s, u"Your calendar events"_s,
        u"Read what's on your primary calendar, and create, move, or delete an event when you ask Quorvel to. "
        "Deletions are confirmed in the conversation first. Calendar sharing and account settings are never touched."_s });
    if (includeMail)
        list.append({ { QString(GoogleOAuth::mailSendScope) }, u"paperplane"_s, u"Sending email"_s,
            u"Send a message only after you approve it on the \u201CReview before sending\u201D card, where every field "
            "is editable. Nothing leaves your account until you press send there."_s });
    list.append({ { u"openid"_s, u"email"_s }, u"person.crop.circle"_s, u"Your Google email address"_s,
        u"Names the connected account in Settings so you can see which one is attached. No other profile "
        "information is requested."_s });
    return list;
}

QStringList scopes(bool includeMail)
{
    // The two sign-in scopes are seeded here to come first, although their item is the last of the
    // list. The contains() check then skips them when the loop reaches that item: without mail the
    // result is "openid", "email", then the calendar scope.
    QStringList result { u"openid"_s, u"email"_s };
    for (const Item &item : items(includeMail))
        for (const QString &scope : item.scopes)
            if (!result.contains(scope))
                result.append(scope);
    return result;
}

QStringList commitments()
{
    return {
        u"It's used only to answer the request that asked for it, and reaches only the AI model answering that "
        "request — Claude, GPT, or Gemini, whose providers are contractually barred from training on it. Quorvel's "
        "other models never receive it."_s,
        u"Conversations where Quorvel read your mail are left out of its memory, so nothing from your mailbox is "
        "remembered afterwards."_s,
        u"Quorvel never sells it, never uses it for advertising, and never uses it to train AI models."_s,
        u"Your Google sign-in is stored in this computer's keyring. Disconnect any time here in Settings, or at "
        "myaccount.google.com/permissions."_s,
    };
}

QString policyMarkdown()
{
    // The privacy page is the product's own, under the website of the build configuration.
    const QString privacy
        = Endpoints::appending(QUrl(QString::fromUtf8(BuildConfig::websiteUrl)), u"privacy").toString();
    // The literal stops inside an open Markdown link, which the privacy address and the closing
    // bracket complete. Text added to this sentence has to go before that link or after the
    // bracket.
    return u"Quorvel's use of data from Google APIs follows Google's [Limited Use requirements]"
           "(https://developers.google.com/terms/api-services-user-data-policy). See the [Privacy Policy]("_s
        + privacy + u")."_s;
}

QVariantList noticeItems()
{
    QVariantList list;
    // Mail is always included here, whatever flag a caller passes to scopes().
    for (const Item &item : items(true))
        list.append(QVariantMap { { u"symbol"_s, item.symbol }, { u"title"_s, item.title },
            { u"detail"_s, item.detail } });
    return list;
}

} // namespace GoogleDataDisclosure
