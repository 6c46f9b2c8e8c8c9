// The issue composer's state: the draft as edited, the chosen team's options and their load, and
// what each chip and menu shows; every change is reported to the card, "Create issue" hands the
// finished draft to it. Made anew each time the composer is shown.
#pragma once

#include "base/async/TaskHandle.h"
#include "conversation/ReviewFlowDrafts.h"
#include "integrations/linear/LinearRecords.h"
#include "integrations/linear/ui/LinearReviewCard.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>



/// @brief Main thread.
class LinearComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// The card whose draft is edited; setting it starts the composer.
    Q_PROPERTY(LinearReviewCard *card READ card WRITE setCard NOTIFY cardChanged)
    /// "loading", "loaded" or "failed".
    Q_PROPERTY(QString loadState READ loadState NOTIFY changed)
    Q_PROPERTY(bool optionsLoaded READ optionsLoaded NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY changed)
    Q_PROPERTY(QString teamKey READ teamKey NOTIFY changed)
    Q_PROPERTY(QString teamName READ teamName NOTIFY changed)
    Q_PROPERTY(bool teamMenuEnabled READ teamMenuEnabled NOTIFY changed)
    /// [{id, text}], the team menu's rows.
    Q_PROPERTY(QVariantList teamRows READ teamRows NOTIFY changed)
    Q_PROPERTY(QString teamSelection READ teamSelection NOTIFY changed)
    Q_PROPERTY(QVariantMap chips READ chips NOTIFY changed)
    /// [{id, name, symbol}].
    Q_PROPERTY(QVariantList statusRows READ statusRows NOTIFY changed)
    /// [{value, text}].
    Q_PROPERTY(QVariantList priorityRows READ priorityRows CONSTANT)
    /// [{id, text}], "No assignee" first.
    Q_PROPERTY(QVariantList assigneeRows READ assigneeRows NOTIFY changed)
    Q_PROPERTY(bool showsAssignToMe READ showsAssignToMe NOTIFY changed)
    /// [{id, text}], "No project" first.
    Q_PROPERTY(QVariantList projectRows READ projectRows NOTIFY changed)
    Q_PROPERTY(bool showsNoProjectsNote READ showsNoProjectsNote NOTIFY changed)
    /// Per menu ("teams", "states", "members", "labels", "projects"): the note that it lists only
    /// the first of Linear's rows; empty when the menu holds them all.
    Q_PROPERTY(QVariantMap moreNotes READ moreNotes NOTIFY changed)
    /// [{id, name, on}].
    Q_PROPERTY(QVariantList labelRows READ labelRows NOTIFY changed)
    /// [{value, text}], "No due date" first, the draft's own date next when no preset has it.
    Q_PROPERTY(QVariantList dueRows READ dueRows NOTIFY changed)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)

public:
    /// Where the options come from; unset: the Linear client's teams and issueOptions.
    struct Sources {
        std::function<QCoro::Task<QList<LinearClient::Team>>(std::stop_token)> teams;
        std::function<QCoro::Task<LinearClient::IssueOptions>(QString teamID, std::stop_token)> options;
        std::function<QDateTime()> now;
    };
    /// The sources every composer uses (tests); cleared with {}.
    static void setSources(Sources sources);

    explicit LinearComposerModel(QObject *parent = nullptr);
    ~LinearComposerModel() override;

    [[nodiscard]] LinearReviewCard *card() const { return m_card; }
    void setCard(LinearReviewCard *card);
    /// Starts over `draft` with its load (the card-less composer).
    void start(const LinearWriteDraft &draft);

    [[nodiscard]] const LinearWriteDraft &edit() const { return m_edit; }
    [[nodiscard]] const std::optional<LinearClient::IssueOptions> &options() const { return m_options; }
    [[nodiscard]] QString loadState() const;
    [[nodiscard]] bool optionsLoaded() const { return m_options.has_value(); }
    [[nodiscard]] QString title() const { return m_edit.title; }
    void setTitle(const QString &title);
    [[nodiscard]] QString body() const { return m_edit.body; }
    void setBody(const QString &body);
    [[nodiscard]] QString teamKey() const;
    [[nodiscard]] QString teamName() const;
    [[nodiscard]] bool teamMenuEnabled() const;
    [[nodiscard]] QVariantList teamRows() const;
    [[nodiscard]] QString teamSelection() const { return m_edit.teamID.value_or(QString()); }
    [[nodiscard]] QVariantMap chips() const;
    [[nodiscard]] QVariantList statusRows() const;
    [[nodiscard]] QVariantList priorityRows() const;
    [[nodiscard]] QVariantList assigneeRows() const;
    [[nodiscard]] bool showsAssignToMe() const;
    [[nodiscard]] QVariantList projectRows() const;
    [[nodiscard]] bool showsNoProjectsNote() const;
    [[nodiscard]] QVariantMap moreNotes() const;
    [[nodiscard]] QVariantList labelRows() const;
    [[nodiscard]] QVariantList dueRows() const;
    [[nodiscard]] QString sourceText() const;
    [[nodiscard]] QString footerText() const;
    [[nodiscard]] bool canSubmit() const;

    Q_INVOKABLE void selectTeam(const QString &teamID);
    Q_INVOKABLE void chooseStatus(const QString &stateID);
    Q_INVOKABLE void choosePriority(int priority);
    Q_INVOKABLE void assignToMe();
    Q_INVOKABLE void chooseAssignee(const QString &memberID);
    Q_INVOKABLE void chooseProject(const QString &projectID);
    Q_INVOKABLE void toggleLabel(const QString &labelID, bool on);
    Q_INVOKABLE void clearLabels();
    Q_INVOKABLE void chooseDue(const QString &value);
    /// Loads the team's options again, beside the composer's own load.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();
    /// Opens the draft's source (http and https only).
    Q_INVOKABLE void openSource();

Q_SIGNALS:
    void changed();
    void cardChanged();
    /// Every change of the draft (the card-less composer's report).
    void draftChanged(const LinearWriteDraft &draft);
    void submitted(const LinearWriteDraft &draft);

private:
    enum class Load { loading, loaded, failed };
    void setEdit(LinearWriteDraft next);
    void startLoad();
    [[nodiscard]] TaskHandle loadTask();
    QCoro::Task<void> load(std::stop_token stop);
    [[nodiscard]] QDateTime now() const;

    QPointer<LinearReviewCard> m_card;
    LinearWriteDraft m_edit;
    std::optional<LinearClient::IssueOptions> m_options;
    Load m_load = Load::loading;
    TaskHandle m_loadTask;
    quint64 m_loadGeneration = 0;
    TaskHandle m_retryTask;
};
