#pragma once

#include <QLabel>

#include <functional>

class QPainter;

// A status bar panel drawn by its owner: it keeps its text like the other panels, but every paint fills it with
// the button face and hands the painter to OnDrawPanel (panel index, the panel's rectangle) to draw the rest.
class FilePanel : public QLabel
{
    Q_OBJECT

public:
    using DrawHandler = std::function<void(QPainter& canvas, int panel, const QRect& rect)>;

    explicit FilePanel(int index, QWidget* parent = nullptr);

    DrawHandler OnDrawPanel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
};
