// The bubble's and the card's windows for the controller: made on first use, sized from what
// their views report, placed beside the pointer and faded in and out.
#pragma once

#include "bubble/BubblePlacement.h"
#include "bubble/QuorvelBubbleController.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QuorvelBubblePanel;
class QuorvelBubbleViewState;
class QuorvelResultModel;

/// @brief What the card's screen calls: its rich answer text, close, copy and links.
class QuorvelResultCard : public QObject {
    Q_OBJECT
    /// The answer as rich text: plain while streaming, inline Markdown once finished.
    Q_PROPERTY(QString answerHtml READ answerHtml NOTIFY answerHtmlChanged)

public:
    QuorvelResultCard(QuorvelResultModel &model, std::function<void()> onClose, QObject *parent = nullptr);

    [[nodiscard]] const QString &answerHtml() const { return m_html; }
    Q_INVOKABLE void close();
    /// Ctrl+C: the selected part of the answer, else the whole answer, with the flash.
    Q_INVOKABLE void copySelectionOrAll(const QString &selected);
    Q_INVOKABLE void openLink(const QString &link);

Q_SIGNALS:
    void answerHtmlChanged();

private:
    void refresh();

    QuorvelResultModel &m_model;
    std::function<void()> m_onClose;
    QString m_html;
};

/// @brief BubbleSurfaces over two QuorvelBubblePanel windows (main thread).
class BubbleWindows : public QObject, public BubbleSurfaces {
    Q_OBJECT

public:
    BubbleWindows(QQmlEngine &engine, QuorvelResultModel &model, QObject *parent = nullptr);
    ~BubbleWindows() override;

    /// The controller the views report to (actions, close, escape hold after fades).
    void setController(QuorvelBubbleController *controller) { m_controller = controller; }

    void showBubble(PanelPoint anchor, PanelPoint mouseUp) override;
    void hideBubble() override;
    [[nodiscard]] bool isBubbleVisible() const override;
    void showResult(PanelPoint anchor, PanelPoint mouseUp) override;
    void hideResult() override;
    [[nodiscard]] bool isResultVisible() const override;

    /// Whether the Qt global point lies in the content of a visible bubble window (its own click);
    /// a parked window is not visible.
    [[nodiscard]] bool containsOwnInput(QPoint globalPosition) const;
    /// Whether one of the bubble windows has the keyboard.
    [[nodiscard]] bool hasFocusedWindow() const;

    [[nodiscard]] QuorvelBubblePanel *bubblePanel() const { return m_bubble.get(); }
    [[nodiscard]] QuorvelBubblePanel *resultPanel() const { return m_result.get(); }
    [[nodiscard]] QuorvelBubbleViewState *viewState() const { return m_viewState.get(); }

private:
    QuorvelBubblePanel &bubble();
    QuorvelBubblePanel &result();
    void place(QuorvelBubblePanel &panel);
    void afterFade();

    QQmlEngine &m_engine;
    QuorvelResultModel &m_model;
    QPointer<QuorvelBubbleController> m_controller;
    std::unique_ptr<QuorvelBubbleViewState> m_viewState;
    std::unique_ptr<QuorvelResultCard> m_card;
    std::unique_ptr<QuorvelBubblePanel> m_bubble;
    std::unique_ptr<QuorvelBubblePanel> m_result;
    std::unique_ptr<PanelSizer> m_bubbleSizer;
    std::unique_ptr<PanelSizer> m_resultSizer;
    PanelPoint m_anchor;
    PanelPoint m_mouseUp;
};
