// The pull-request card as its screen reads it: the card of the flow's state, the review form's edits and
// what they allow, the picker's rows, and the card's actions. Main thread; one per flow.
#pragma once

#include "integrations/github/pr/PRFlowState.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>

class PullRequestFlow;

class PullRequestSheet : public QObject {
    Q_OBJECT
    /// The card of the state shown (preparing while the flow is closed); see PRReviewCardLogic::card.
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    /// The review context: slug, baseBranch, canOpenPR, canPushToBase, changedFiles, fileCount, diffLines
    /// ([{ text, kind }]), tests, gaps, detectedSecrets, secretWarning, existingPR ({ number, title, branch }
    /// or none).
    Q_PROPERTY(QVariantMap review READ review NOTIFY changed)
    /// The form's edits and what follows from them.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY formChanged)
    Q_PROPERTY(QString branch READ branch WRITE setBranch NOTIFY formChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY formChanged)
    Q_PROPERTY(QVariantList checkedTests READ checkedTests NOTIFY formChanged)
    Q_PROPERTY(bool showsDiff READ showsDiff WRITE setShowsDiff NOTIFY formChanged)
    /// { modeTitle, modeSymbol, menu, titlePlaceholder, bodyPlaceholder, caption, submitTitle, submitRole,
    /// canSubmit, checkCount, allChecked, checklistCaption, showsChecklist, showsNotes, notesLabel,
    /// notesCaption, showsChanges }
    Q_PROPERTY(QVariantMap form READ form NOTIFY formChanged)
    /// { loading, error, rows: [{ slug, name, isPrivate, hasCheckout, isCloning }], busy, query, notice, empty }
    Q_PROPERTY(QVariantMap picker READ picker NOTIFY changed)

public:
    struct Actions {
        /// Chooses a checkout folder (the deck's folder dialog).
        std::function<void()> chooseFolder;
        std::function<void()> openSettings;
        std::function<void(const QUrl &)> open;
    };

    PullRequestSheet(PullRequestFlow &flow, Actions actions, QObject *parent = nullptr);
    void setActions(Actions actions) { m_actions = std::move(actions); }

    [[nodiscard]] QVariantMap card() const;
    [[nodiscard]] QVariantMap review() const;
    [[nodiscard]] QVariantMap form() const;
    [[nodiscard]] QVariantMap picker() const;
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString bodyText() const { return m_bodyText; }
    [[nodiscard]] QString branch() const { return m_branch; }
    [[nodiscard]] QString mode() const;
    [[nodiscard]] QVariantList checkedTests() const;
    [[nodiscard]] bool showsDiff() const { return m_showsDiff; }
    void setTitle(const QString &text);
    void setBodyText(const QString &text);
    void setBranch(const QString &text);
    void setShowsDiff(bool shows);

    Q_INVOKABLE void setMode(const QString &name);
    Q_INVOKABLE void toggleTest(int index);
    /// The form's submit: nothing while it cannot be submitted.
    Q_INVOKABLE void submit();
    /// A status button's action (see PRReviewCardLogic::card).
    Q_INVOKABLE void perform(const QString &action);
    Q_INVOKABLE void browseRepos();
    Q_INVOKABLE void repoQuery(const QString &text);
    Q_INVOKABLE void repoPick(const QString &slug);
    Q_INVOKABLE void repoCancel();
    /// The folder dialog's answer.
    Q_INVOKABLE void useFolder(const QUrl &folder);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    void formChanged();

private:
    void flowChanged();
    [[nodiscard]] PRFlowState shown() const;
    [[nodiscard]] PRContext reviewContext() const;

    PullRequestFlow &m_flow;
    Actions m_actions;
    std::optional<PRFlowState::Kind> m_lastKind;
    QString m_title;
    QString m_bodyText;
    QString m_branch;
    PRMode m_mode;
    QSet<int> m_checked;
    bool m_showsDiff = false;
};
