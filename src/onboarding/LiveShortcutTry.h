// The welcome step's invitation to press the main hot key, which turns green once the panel opens.
#pragma once

#include <QObject>
#include <QStringList>

class EventBus;

/// @brief Waiting until the panel is seen opening while the card is on screen, then opened for good.
///
/// It watches no keys: the shell's hot key opens the panel, and the panel's "pravel.panelDidShow"
/// (any sender) switches the card. Openings while the card is not shown do not count.
class LiveShortcutTry : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint32 keyCode READ keyCode CONSTANT)
    Q_PROPERTY(quint32 modifiers READ modifiers CONSTANT)
    Q_PROPERTY(QStringList keycaps READ keycaps CONSTANT)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    /// What happened, once opened: the window behind is said to be read only once a read began.
    Q_PROPERTY(QString openedText READ openedText NOTIFY openedChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)

public:
    LiveShortcutTry(quint32 keyCode, quint32 modifiers, EventBus &bus, QObject *parent = nullptr);
    ~LiveShortcutTry() override;

    [[nodiscard]] quint32 keyCode() const { return m_keyCode; }
    [[nodiscard]] quint32 modifiers() const { return m_modifiers; }
    /// One word per modifier, then the key's name ("Ctrl", "Space").
    [[nodiscard]] QStringList keycaps() const;
    [[nodiscard]] bool opened() const { return m_opened; }
    [[nodiscard]] QString openedText() const;
    [[nodiscard]] bool isShown() const { return m_shown; }
    /// Coming on screen starts a fresh wait; going away stops listening.
    void setShown(bool shown);

Q_SIGNALS:
    void openedChanged();
    void shownChanged();

private:
    quint32 m_keyCode;
    quint32 m_modifiers;
    EventBus &m_bus;
    bool m_opened = false;
    /// The opening's screen read as the shell decided it ("read", "off", "nothing"); empty until then.
    QString m_read;
    bool m_shown = false;
    QMetaObject::Connection m_subscription;
};
