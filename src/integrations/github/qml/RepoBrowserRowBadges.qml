import QtQuick

// A GitHub row's "Cloned" and "Archived" badges, made by the row only for a repository that has
// one; `row` is the row (RepoBrowserRow).
Row {
    property Item row
    objectName: "githubBadges"
    spacing: 6
    RepoBrowserBadge { visible: row.entry.cloned; text: "Cloned" }
    RepoBrowserBadge { visible: row.entry.archived; text: "Archived" }
}
