// The dictation switches, the selection bubble switch and the clipboard history card: settings
// the desktop features read for themselves, and the clipboard history's count and clear.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ClipboardHistory;
class Settings;

/// @brief The three cards' state over the user defaults and the clipboard history. Main thread.
class DesktopFeatureCards : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dictationAskMode READ dictationAskMode WRITE setDictationAskMode NOTIFY changed)
    Q_PROPERTY(bool dictationSmartCleanup READ dictationSmartCleanup WRITE setDictationSmartCleanup NOTIFY changed)
    Q_PROPERTY(QString dictationKeyHelp READ dictationKeyHelp NOTIFY changed)
    Q_PROPERTY(bool bubbleEnabled READ bubbleEnabled WRITE setBubbleEnabled NOTIFY changed)
    Q_PROPERTY(bool clipboardEnabled READ clipboardEnabled WRITE setClipboardEnabled NOTIFY changed)
    Q_PROPERTY(QString clipboardHelp READ clipboardHelp NOTIFY changed)
    Q_PROPERTY(QString clipboardCountText READ clipboardCountText NOTIFY changed)
    Q_PROPERTY(bool canClearClipboard READ canClearClipboard NOTIFY changed)

public:
    struct Services {
        Settings *settings = nullptr; ///< none: Settings::shared()
        ClipboardHistory *clipboard = nullptr; ///< none: ClipboardHistory::shared()
        /// Takes a shown selection bubble and its answer off the screen; unset: nothing to hide.
        std::function<void()> hideBubble;
    };

    /// "Nothing saved yet.", "1 saved entry.", "N saved entries.".
    [[nodiscard]] static QString countText(int count);

    explicit DesktopFeatureCards(Services services, QObject *parent = nullptr);

    [[nodiscard]] bool dictationAskMode() const;
    void setDictationAskMode(bool on);
    [[nodiscard]] bool dictationSmartCleanup() const;
    void setDictationSmartCleanup(bool on);
    [[nodiscard]] QString dictationKeyHelp() const;
    [[nodiscard]] bool bubbleEnabled() const;
    /// Switching off also takes a bubble on the screen away at once.
    void setBubbleEnabled(bool on);
    [[nodiscard]] bool clipboardEnabled() const;
    /// Stores the switch and starts or stops the history's watching.
    void setClipboardEnabled(bool on);
    /// The history help with the clipboard command's key ("Ctrl+V" unless changed).
    [[nodiscard]] QString clipboardHelp() const;
    [[nodiscard]] QString clipboardCountText() const;
    [[nodiscard]] bool canClearClipboard() const;
    /// Empties the history and saves it.
    Q_INVOKABLE void clearClipboardHistory();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] ClipboardHistory &clipboard() const;

    Services m_services;
};
