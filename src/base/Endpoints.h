// Every service base address the application calls. Clients read Endpoints::shared(); tests point
// entries at local fake servers with Endpoints::ScopedOverride.
#pragma once

#include <QStringList>
#include <QStringView>
#include <QUrl>

/// @brief The table of service base addresses.
///
/// Most entries are origins (scheme and host) to which a client appends its paths; slack, notion
/// and granola hold the API base the client's paths are relative to. The table is read and
/// changed on the main thread (tests change it before the clients run).
struct Endpoints
{
    QUrl backend;        ///< the account backend (build configuration; "auth/v1", "rest/v1", "functions/v1")
    QUrl anthropic;      ///< Messages API, path "/v1/messages"
    QUrl openAI;         ///< chat completions, Responses, images, transcription ("/v1/…")
    QUrl gemini;         ///< generate-content APIs ("/v1beta/models/…")
    QUrl deepseek;       ///< chat completions ("/chat/completions")
    QUrl perplexity;     ///< chat completions ("/chat/completions")
    QUrl openRouter;     ///< reserved for OpenRouter; its models are reached through the backend
    QUrl githubAPI;      ///< REST API
    QUrl githubWeb;      ///< web host: device-flow sign-in, pages
    QUrl googleAccounts; ///< OAuth consent page ("o/oauth2/v2/auth")
    QUrl googleOAuth;    ///< OAuth token and revocation ("token", "revoke")
    QUrl googleCalendar; ///< Google API host ("calendar/v3/…")
    QUrl gmail;          ///< Gmail API host ("gmail/v1/…", "upload/gmail/v1/…")
    QUrl linear;         ///< Linear API host ("/graphql")
    QUrl slack;          ///< Slack Web API base ending in "/api/"
    QUrl notion;         ///< Notion API base ending in "/v1/"
    QUrl granola;        ///< Granola MCP server endpoint (path "/mcp")
    QUrl modelHub;       ///< model hub for on-device model downloads
    QUrl updateFeed;     ///< update feed (build configuration); empty when updates are unavailable

    /// The built-in table.
    [[nodiscard]] static Endpoints defaults();
    /// The table in use; starts as defaults().
    [[nodiscard]] static Endpoints &shared();
    static void setShared(const Endpoints &table);

    /// The variable that may name a JSON file of replacement addresses ({"anthropic": "http://127.0.0.1:8080",
    /// …}, keys as the entries here are named). Read only when set; a release build sets nothing.
    static constexpr const char *overrideFileVariable = "QUORVEL_ENDPOINTS_FILE";
    /// Applies the file named by overrideFileVariable to the shared table: each http or https address
    /// under a known key replaces its entry. Returns the keys applied; empty when the variable is unset or
    /// the file is unreadable (a warning says which).
    static QStringList applyOverrideFile();

    /// `base` with `path` appended after exactly one "/", keeping the base's own path and dropping its
    /// query. `path` is a path only (percent-encoded parts stay as they are); add a query afterwards.
    [[nodiscard]] static QUrl appending(const QUrl &base, QStringView path);

    class ScopedOverride;
};

/// @brief Replaces the shared table, or one entry, until it goes out of scope.
class Endpoints::ScopedOverride
{
public:
    explicit ScopedOverride(const Endpoints &table);
    ScopedOverride(QUrl Endpoints::*entry, const QUrl &url);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride &) = delete;
    ScopedOverride &operator=(const ScopedOverride &) = delete;

private:
    Endpoints m_previous;
};
