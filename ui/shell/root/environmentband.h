#pragma once

// The narrow amber band over every screen while the session works in the
// tax authority's homologation environment, so that a test workstation never
// passes for production. It has no close button: it goes when the session
// does.

#include <QWidget>

namespace orvala {

class EnvironmentBand : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kText = QStringLiteral("Ambiente de homologação — documentos sem valor fiscal");
    static inline const QString kTitleSuffix = QStringLiteral(" [HOMOLOGAÇÃO]");

    explicit EnvironmentBand(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // `title` ending with the suffix when `homologation`, without it else.
    static QString windowTitle(const QString &title, bool homologation);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvala
