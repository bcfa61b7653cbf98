// The about box: product name, version, size and date of the catalogue, the maker's web site.
#pragma once

#include <QDialog>

class MessageService;
class QGroupBox;
class QLabel;
class QPushButton;

class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    /// `webSite` is the link's target, opened with the desktop's browser.
    TFormAbout(const QString& webSite, MessageService& messages, QWidget* parent = nullptr);

    /// Fills the version, formula count and last-update labels.
    void SetTexts(const QString& version, const QString& formulaCount, const QString& lastUpdate);
    void LinkLabel1LinkClick();

    QGroupBox* GroupBox5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label_Version = nullptr;
    QLabel* Label_FormulaNum = nullptr;
    QLabel* Label_LastUpdateDate = nullptr;
    QLabel* LinkLabel1 = nullptr;
    QPushButton* ButtonOK = nullptr;

private:
    QString webSite_;
    MessageService& messages_;
};
