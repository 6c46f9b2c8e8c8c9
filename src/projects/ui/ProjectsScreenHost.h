// What the projects screen asks of the panel that shows it: the file picker and the focus.
#pragma once

#include <QtCore/QUrl>

#include <functional>

/// @brief The screen that hosts the projects screen (its `viewState`).
class ProjectsScreenHost {
public:
    virtual ~ProjectsScreenHost() = default;
    /// Shows the file picker for documents; each chosen file reaches `onFile`, in the order chosen.
    virtual void pickProjectFiles(std::function<void(const QUrl &)> onFile) = 0;
    /// Gives the keyboard back to the host's field once a project opened.
    virtual void refocusAfterProjectOpened() = 0;
};
