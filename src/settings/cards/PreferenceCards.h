// The preference cards of the settings window that only store and show user defaults or follow
// another part's state: App Context, Appearance, Edge Docks, Performance, Updates and the head of
// the vault card.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class EventBus;
class Settings;

/// @brief What the application's updater reports, as the Updates card reads it.
struct SettingsUpdateState {
    enum class Kind { idle, checking, available, readyToInstall };
    Kind kind = Kind::idle;
    QString version; ///< available and readyToInstall
    bool canCheck = false;
    /// The build names an update feed; without one nothing can be checked, and the card says so.
    bool hasFeed = true;
    friend bool operator==(const SettingsUpdateState &, const SettingsUpdateState &) = default;
};

/// @brief The cards' state over the user defaults. Main thread.
///
/// Each change writes its default first and then posts the notification the feature listens to
/// (transparency, edge docks, screen-context permission), once per change. Hand-edited values that
/// are not finite or out of range are shown and slid clamped; the default stands in for a value
/// that is not finite.
class PreferenceCards : public QObject {
    Q_OBJECT
    // App Context.
    Q_PROPERTY(bool screenContextEnabled READ screenContextEnabled WRITE setScreenContextEnabled NOTIFY changed)
    Q_PROPERTY(bool screenshotVisionEnabled READ screenshotVisionEnabled WRITE setScreenshotVisionEnabled NOTIFY changed)
    Q_PROPERTY(bool intentDetectionEnabled READ intentDetectionEnabled WRITE setIntentDetectionEnabled NOTIFY changed)
    // Web search and custom instructions.
    Q_PROPERTY(bool webSearchAlwaysOn READ webSearchAlwaysOn WRITE setWebSearchAlwaysOn NOTIFY changed)
    Q_PROPERTY(QString browsingModelsText READ browsingModelsText CONSTANT)
    Q_PROPERTY(QString browsingModelsBadge READ browsingModelsBadge CONSTANT)
    Q_PROPERTY(QString customInstructions READ customInstructions WRITE setCustomInstructions NOTIFY instructionsChanged)
    // Appearance.
    Q_PROPERTY(QString searchBarWidthText READ searchBarWidthText NOTIFY changed)
    Q_PROPERTY(double windowOpacity READ windowOpacity WRITE setWindowOpacity NOTIFY changed)
    Q_PROPERTY(QString windowOpacityText READ windowOpacityText NOTIFY changed)
    // Edge docks.
    Q_PROPERTY(bool scheduleDockEnabled READ scheduleDockEnabled WRITE setScheduleDockEnabled NOTIFY changed)
    Q_PROPERTY(bool todosDockEnabled READ todosDockEnabled WRITE setTodosDockEnabled NOTIFY changed)
    Q_PROPERTY(QString trackedWorkDescription READ trackedWorkDescription NOTIFY changed)
    Q_PROPERTY(QString trackedWorkButtonTitle READ trackedWorkButtonTitle NOTIFY changed)
    /// Maps "raw", "label", "color", "selected" in the picker's order.
    Q_PROPERTY(QVariantList dockAccents READ dockAccents NOTIFY changed)
    Q_PROPERTY(QString dockAccentLabel READ dockAccentLabel NOTIFY changed)
    // Performance.
    Q_PROPERTY(double memoryLimitMB READ memoryLimitMB WRITE setMemoryLimitMB NOTIFY changed)
    Q_PROPERTY(QString memoryLimitText READ memoryLimitText NOTIFY changed)
    // Updates.
    Q_PROPERTY(QString updateStatusText READ updateStatusText NOTIFY updatesChanged)
    Q_PROPERTY(bool updateStatusProminent READ updateStatusProminent NOTIFY updatesChanged)
    Q_PROPERTY(QString updateButtonTitle READ updateButtonTitle NOTIFY updatesChanged)
    Q_PROPERTY(bool updateButtonPrimary READ updateButtonPrimary NOTIFY updatesChanged)
    Q_PROPERTY(bool updateButtonEnabled READ updateButtonEnabled NOTIFY updatesChanged)
    Q_PROPERTY(bool showsUpdateBadge READ showsUpdateBadge NOTIFY updatesChanged)

public:
    static constexpr double opacityMinimum = 0.3;
    static constexpr double opacityMaximum = 1.0;
    static constexpr double opacityStep = 0.05;
    static constexpr double memoryMinimum = 64;
    static constexpr double memoryMaximum = 512;
    static constexpr double memoryStep = 16;

    struct Services {
        Settings *settings = nullptr; ///< none: Settings::shared()
        EventBus *bus = nullptr; ///< none: EventBus::shared()
        /// The Linear organisation's name; unset: not connected.
        std::function<std::optional<QString>()> linearOrganizationName;
        /// The settings' copy of the stored GitHub token; unset: none.
        std::function<QString()> githubToken;
        /// The updater's state and its user check; unset: updates are unavailable here.
        std::function<SettingsUpdateState()> updateState;
        std::function<void()> checkForUpdates;
        /// Leads to the Integrations card (the tracked-work button).
        std::function<void()> openIntegrations;
    };

    /// The eight accents in picker order: raw name and label.
    [[nodiscard]] static QList<std::pair<QString, QString>> accents();
    /// The accent's colour as "#rrggbb".
    [[nodiscard]] static QString accentColor(const QString &raw);
    [[nodiscard]] static QString updateStatusText(const SettingsUpdateState &state);
    /// The tracked-work description for the connected services' names, in order.
    [[nodiscard]] static QString trackedWorkDescription(const QStringList &connected);

    explicit PreferenceCards(Services services, QObject *parent = nullptr);

    [[nodiscard]] bool screenContextEnabled() const;
    void setScreenContextEnabled(bool on);
    [[nodiscard]] bool screenshotVisionEnabled() const;
    void setScreenshotVisionEnabled(bool on);
    [[nodiscard]] bool intentDetectionEnabled() const;
    void setIntentDetectionEnabled(bool on);

    /// "webSearchAlwaysOn" (true when absent); a change is stored and posted so the panel's globe follows.
    [[nodiscard]] bool webSearchAlwaysOn() const;
    void setWebSearchAlwaysOn(bool on);
    [[nodiscard]] static QString browsingModelsText();
    [[nodiscard]] static QString browsingModelsBadge();
    /// Stored on every edit, untrimmed.
    [[nodiscard]] QString customInstructions() const;
    void setCustomInstructions(const QString &text);

    [[nodiscard]] QString searchBarWidthText() const;
    /// The stored opacity clamped to 0.3–1.0 (1.0 when it is not a finite number).
    [[nodiscard]] double windowOpacity() const;
    /// Stores the value on the slider's 0.05 grid and posts one transparency change per new value.
    void setWindowOpacity(double opacity);
    [[nodiscard]] QString windowOpacityText() const;

    [[nodiscard]] bool scheduleDockEnabled() const;
    void setScheduleDockEnabled(bool on);
    [[nodiscard]] bool todosDockEnabled() const;
    void setTodosDockEnabled(bool on);
    [[nodiscard]] QStringList trackedWorkServices() const;
    [[nodiscard]] QString trackedWorkDescription() const;
    [[nodiscard]] QString trackedWorkButtonTitle() const;
    Q_INVOKABLE void openTrackedWork();
    [[nodiscard]] QVariantList dockAccents() const;
    /// The stored accent's label; "Amber" for a name that is no accent.
    [[nodiscard]] QString dockAccentLabel() const;
    /// Stores the accent (also the selected one again) and posts the dock change.
    Q_INVOKABLE void setDockAccent(const QString &raw);

    /// The stored limit clamped to 64–512 (128 when it is not a finite number).
    [[nodiscard]] double memoryLimitMB() const;
    /// Stores the value on the slider's grid of 16 between 64 and 512.
    void setMemoryLimitMB(double megabytes);
    [[nodiscard]] QString memoryLimitText() const;

    [[nodiscard]] SettingsUpdateState updateState() const;
    [[nodiscard]] QString updateStatusText() const;
    /// Available and ready-to-install sentences are drawn in the secondary colour.
    [[nodiscard]] bool updateStatusProminent() const;
    [[nodiscard]] QString updateButtonTitle() const;
    [[nodiscard]] bool updateButtonPrimary() const;
    [[nodiscard]] bool updateButtonEnabled() const;
    [[nodiscard]] bool showsUpdateBadge() const;
    /// Every update button makes the updater's user check.
    Q_INVOKABLE void checkForUpdates();
    /// The updater's state moved.
    void notifyUpdatesChanged();

Q_SIGNALS:
    void changed();
    void updatesChanged();
    void instructionsChanged();

private:
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] EventBus &bus() const;
    void postDockChange();

    Services m_services;
};
