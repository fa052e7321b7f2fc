// The info panel's page for a node: its identity rows and one editor for each writable property.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Node.h>
#include <Kestravion/PropertyBase.h>

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class NodeData;
class QFormLayout;
class QListWidget;
class QListWidgetItem;

// The base of the depth, colour and audio pages, and as it is the page of an unsupported node (identity rows
// only). The page holds one reference on its node item. Editors are named after their property; a write
// goes through the context holder's typed setters and a refused one shows the node's value again. Values the
// page puts into its editors itself (when built, after a refusal, on a library change) never reach the node:
// only a change the user makes is written.
// Threads: main thread only; the range probes write to the node synchronously while the page is built.
class NodeInfoWidget : public QWidget
{
    Q_OBJECT

public:
    NodeInfoWidget(NodeData* nodeData, QWidget* parent = nullptr);
    ~NodeInfoWidget() override;

    // Fills the page; the info panel calls it once, right after construction. The base adds the identity
    // rows only. A library exception outside an editor's creation passes on to the caller.
    virtual void buildContents();
    // Whether the configuration controls hold a choice that was not applied, and its description.
    virtual bool hasUnappliedChanges();
    virtual QString getUnappliedChanges();
    virtual void revertChanges();
    virtual void applyChanges();
    // Called for every read-only property of this node that the library reports changed.
    virtual void onReadOnlyPropertyChanged(Kestravion::PropertyBase property);
    // A library property change of any node: refreshes this node's editor of the property.
    virtual void onNodePropertyChanged(Kestravion::Node node, Kestravion::PropertyBase property);
    virtual void onDepthConfigurationChanged(Kestravion::Node node,
                                             Kestravion::DepthNode::Configuration configuration);
    virtual void onColorConfigurationChanged(Kestravion::Node node,
                                             Kestravion::ColorNode::Configuration configuration);
    virtual void onAudioConfigurationChanged(Kestravion::Node node,
                                             Kestravion::AudioNode::Configuration configuration);

    NodeData* getNodeData() const { return m_nodeData; }
    // The editor of the property of that name, or null.
    QWidget* findEditor(const QString& name) const;

    // The probes write the largest value, then the smallest (for floats the smallest positive normal), then
    // the current one back, and read the range from the first refusal; the property ends with the value it
    // had. A value accepted at both ends spans the whole type (for floats from the most negative value).
    // Exceptions other than ArgumentException pass on, after the value has been put back.
    void probeIntRange(const std::string& name, int& minimum, int& maximum, int& step);
    void probeFloatRange(const std::string& name, float& minimum, float& maximum, float& step);

    // Writes the values into the list's items (texts and colours), signals blocked; a list of another length
    // is left as it is.
    static void fillUint32ListWidget(QListWidget* list, const std::vector<unsigned int>& values);

protected slots:
    void on_nodeSetPropertyString();
    void on_nodeSetPropertyFloat(double value);
    void on_nodeSetPropertyInt(int value);
    void on_nodeSetPropertyBool(bool value);
    void on_nodeSetPropertyExposureAuto(int currentIndex);
    void on_nodeSetPropertyCoordinateSystem(int currentIndex);
    void on_nodeSetPropertyVectorUint32(QListWidgetItem* item);

protected:
    void addNodeInfoRows();
    void addPropertyEditors();
    QWidget* createPropertyWidget(Kestravion::PropertyBase property);
    // Names the editor, records it and adds its row, enabled when the property is writable now.
    void addEditorRow(QWidget* editor, const Kestravion::PropertyBase& property);

    QFormLayout* formLayout() const { return m_formLayout; }

private:
    template <typename T>
    void probeRange(const std::string& name, T largest, T smallest, T wholeMinimum, T& minimum, T& maximum,
                    T& step);
    void rereadVector(QListWidget* list);

    NodeData* m_nodeData;
    QFormLayout* m_formLayout;
    std::vector<QWidget*> m_editors;
    std::map<Kestravion::PropertyBase, QWidget*> m_editorMap;
};
