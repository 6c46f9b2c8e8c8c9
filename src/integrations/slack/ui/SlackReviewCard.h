// The Slack post review card as the panel draws it: the form's state (text, channel, the channel
// picker), the texts of each state, and the card's three reports handed to the post flow.
#pragma once

#include "conversation/ReviewFlowStates.h"
#include "integrations/slack/SlackClient.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class SpotlightViewModel;
class SlackPostFlow;
Q_MOC_INCLUDE("conversation/SpotlightViewModel.h")

/// @brief Main thread. Follows the view model's Slack slot; the form's state is made when the form
/// comes on screen (review) and dropped when it leaves (posting, closed).
class SlackReviewCard : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(SpotlightViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY changed)
    /// "review", "posting", "failed", or "" while closed.
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(bool isReply READ isReply NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    /// "Reply" or "Post".
    Q_PROPERTY(QString postLabel READ postLabel NOTIFY changed)
    Q_PROPERTY(QString channelName READ channelName NOTIFY formChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY formChanged)
    Q_PROPERTY(bool canPost READ canPost NOTIFY formChanged)
    Q_PROPERTY(bool isLoadingChannels READ isLoadingChannels NOTIFY formChanged)
    /// The picker's items in order: "id", "label" ("#name", " (private)"), "checked".
    Q_PROPERTY(QVariantList channelItems READ channelItems NOTIFY formChanged)
    /// The one line of an empty picker.
    Q_PROPERTY(QString menuFallback READ menuFallback NOTIFY formChanged)
    /// The failed state's sentence.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    /// "Posting Slack message…" or "Posting Slack reply…".
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY changed)

public:
    using ChannelLoader = std::function<QCoro::Task<QList<SlackClient::Channel>>()>;

    explicit SlackReviewCard(QObject *parent = nullptr);
    ~SlackReviewCard() override;

    /// Tests and previews: where the picker's channels come from (unset: the user's channels).
    void setChannelLoader(ChannelLoader loader) { m_loader = std::move(loader); }

    [[nodiscard]] SpotlightViewModel *viewModel() const;
    void setViewModel(SpotlightViewModel *viewModel);

    [[nodiscard]] QString stage() const;
    [[nodiscard]] bool isReply() const;
    [[nodiscard]] QString headerTitle() const;
    [[nodiscard]] QString postLabel() const { return isReply() ? QStringLiteral("Reply") : QStringLiteral("Post"); }
    [[nodiscard]] QString channelName() const { return m_channelName; }
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool canPost() const { return !m_text.trimmed().isEmpty(); }
    [[nodiscard]] bool isLoadingChannels() const { return m_loading; }
    [[nodiscard]] QVariantList channelItems() const;
    [[nodiscard]] QString menuFallback() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] QString progressTitle() const;
    /// The draft as the form holds it (text untrimmed).
    [[nodiscard]] SlackMessageDraft currentDraft() const;

    /// Chooses a channel of the picker.
    Q_INVOKABLE void select(const QString &channelID);
    /// Post or Reply: the form's draft with its text trimmed.
    Q_INVOKABLE void post();
    /// Try Again: the failed state's draft unchanged.
    Q_INVOKABLE void tryAgain();
    /// Don't Post, the close button and Escape.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void formChanged();

private:
    [[nodiscard]] const std::optional<SlackPostFlowState> &state() const;
    [[nodiscard]] SlackPostFlow *flow() const;
    void follow();
    void showForm(const SlackMessageDraft &draft);
    void dropForm();
    void reportDraft();
    QCoro::Task<void> loadChannels();

    QPointer<SpotlightViewModel> m_viewModel;
    QMetaObject::Connection m_connection;
    ChannelLoader m_loader;
    bool m_formShown = false;
    SlackMessageDraft m_draft;
    QString m_text;
    QString m_channelID;
    QString m_channelName;
    QList<SlackClient::Channel> m_channels;
    bool m_loading = false;
    TaskHandle m_load;
};
