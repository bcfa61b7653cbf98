// The pipe parameter editor: a material's diameters, inner diameters, symbol, category and roughness,
// saved to the custom pipe file.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QTableWidget>

namespace ombrix {
class PipeCatalogue;
}

class MessageService;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

/// The diameter table; it can end an edit in progress so that the buttons act on what the user typed.
class PipeDiameterGrid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    /// Stores the text of a cell being edited in its cell and closes the editor.
    void EndEdit();
};

class TFormPipeInfo : public QDialog
{
    Q_OBJECT

public:
    /// `catalogue` may be null (no catalogue loaded): only the custom pipe file is then read.
    TFormPipeInfo(QWidget* owner, MessageService& messages, const ombrix::PipeCatalogue* catalogue,
                  QString customPipeFile);

    /// The first opening: the main window's materials, its current one selected and loaded.
    void Prepare(const QStringList& materials, const QString& currentMaterial);

    /// Loads the material chosen in the list.
    void cbb_PipeChange();
    /// The six buttons by their tag: 1 add, 2 delete, 3 up, 4 down, 5 save, 6 close.
    void Button1Click(int tag);

    QToolButton* SpeedButton1 = nullptr; ///< "管道材质："
    QComboBox* cbb_Pipe = nullptr;
    QToolButton* SpeedButton2 = nullptr; ///< "管径符号："
    QLineEdit* edt_Pre = nullptr;
    QToolButton* SpeedButton3 = nullptr; ///< "管道类别："
    QComboBox* cbb_PipeType = nullptr;
    QToolButton* SpeedButton4 = nullptr; ///< roughness caption
    QLineEdit* edt_HW = nullptr;
    PipeDiameterGrid* StringGrid1 = nullptr;
    QPushButton* Button2 = nullptr; ///< 增加
    QPushButton* Button3 = nullptr; ///< 删除
    QPushButton* Button5 = nullptr; ///< 上移
    QPushButton* Button4 = nullptr; ///< 下移
    QPushButton* Button6 = nullptr; ///< 保存
    QPushButton* Button1 = nullptr; ///< 退出

private:
    void FormCreate();
    void SetRow(int row, const QString& diameter, const QString& innerDiameter);
    void MoveRow(int from, int to);
    void Save();

    MessageService& messages_;
    const ombrix::PipeCatalogue* catalogue_;
    std::string customPipeFile_;
};
