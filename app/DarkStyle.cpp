/*
 * Switches the whole application to the Fusion style with a hand-built dark palette. Single
 * widgets can also be given silver text, for the active and inactive colour groups only.
 * SilverLabel creates a label that already has that colour.
 */
#include "app/DarkStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>

namespace murolux::app {

void ApplyDarkStyle(QApplication& application) {
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette p;
  // Enabled text is drawn at 220 on a window of 53 and a base of 35, and disabled text at 127 sits
  // between them.
  const QColor window(53, 53, 53), base(35, 35, 35), text(220, 220, 220), disabled(127, 127, 127);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
  p.setColor(QPalette::ToolTipText, Qt::black);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Link, QColor(42, 130, 218));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::black);
  // Disabled text of all three roles drops to grey 127, so disabled controls read clearly dimmer
  // than enabled ones.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  // The style etches disabled text with this colour under it, which on a dark
  // palette looks brighter than enabled text: no etching.
  p.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
  application.setPalette(p);
}

void MakeSilver(QWidget* widget) {
  QPalette palette = widget->palette();
  // The Disabled group is left alone, so a disabled silver widget falls back to the grey that
  // ApplyDarkStyle sets.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
  widget->setPalette(palette);
}

QLabel* SilverLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  MakeSilver(label);
  return label;
}

}  // namespace murolux::app
