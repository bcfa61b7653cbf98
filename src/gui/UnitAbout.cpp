// The about box.
#include "UnitAbout.h"

#include "services/MessageService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAbout::TFormAbout(const QString& webSite, MessageService& messages, QWidget* parent)
    : QDialog(parent), webSite_(webSite), messages_(messages)
{
    setObjectName(QStringLiteral("TFormAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    GroupBox5 = new QGroupBox(this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    auto* labels = new QVBoxLayout(GroupBox5);
    labels->setContentsMargins(8, 4, 8, 4);
    labels->setSpacing(0);
    auto label = [this, labels](const char* name, const QString& text) {
        auto* created = new QLabel(text, GroupBox5);
        created->setObjectName(QString::fromLatin1(name));
        created->setAlignment(Qt::AlignCenter);
        created->setFixedHeight(20);
        labels->addWidget(created);
        return created;
    };
    Label2 = label("Label2", QStringLiteral("Ombrix"));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label_Version = label("Label_Version", QString());
    Label_FormulaNum = label("Label_FormulaNum", QString());
    Label_LastUpdateDate = label("Label_LastUpdateDate", QString());
    LinkLabel1 = label("LinkLabel1", QStringLiteral("<a href=\"%1\">%1</a>").arg(webSite.toHtmlEscaped()));
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(LinkLabel1, &QLabel::linkActivated, this, &TFormAbout::LinkLabel1LinkClick);
    layout->addWidget(GroupBox5);
    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(std::max(249, sizeHint().width()), std::max(160, sizeHint().height()));
}

void TFormAbout::SetTexts(const QString& version, const QString& formulaCount, const QString& lastUpdate)
{
    Label_Version->setText(QStringLiteral("版本：Ver%1").arg(version));
    Label_FormulaNum->setText(QStringLiteral("公式总数：%1").arg(formulaCount));
    Label_LastUpdateDate->setText(QStringLiteral("最后更新：%1").arg(lastUpdate));
}

void TFormAbout::LinkLabel1LinkClick()
{
    messages_.OpenDocument(webSite_);
}
