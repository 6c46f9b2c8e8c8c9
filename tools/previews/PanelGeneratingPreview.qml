import QtQuick
import QtQuick.Layouts
import Quorvel

// The search bar while the first answer is prepared: thinking, a running tool, a web search and
// an image request, each in its own bar.
Item {
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 48
        spacing: 24

        Repeater {
            model: [
                { activity: "thinking", tool: "" },
                { activity: "usingTool", tool: "Reading your calendar…" },
                { activity: "searchingWeb", tool: "" },
                { activity: "creatingImage", tool: "" }
            ]
            SpotlightLiquidGlassSurface {
                id: bar
                required property var modelData
                Layout.preferredWidth: 600
                Layout.preferredHeight: 50
                focused: true
                GeneratingSearchContent {
                    anchors.fill: parent
                    activity: bar.modelData.activity
                    toolStatus: bar.modelData.tool
                    isAnimating: false
                }
            }
        }
    }
}
