// Code of a host that uses the module's exported skin records through the installed headers.
#include <photoplugin/skin/kskinoptionpushbutton.h>
#include <photoplugin/skin/kstyleoptionpushbutton.h>
#include <photoplugin/skin/kstyleoptionshadowborder.h>

#include <QLinearGradient>
#include <QMetaType>
#include <QVariant>

// The host's own declaration of a Qt type that the module's headers use: it must not clash
// with anything in them.
Q_DECLARE_METATYPE(QLinearGradient)

// The version, type and first colour of a default shadow-border record.
extern "C" void describeDefaultShadowBorder(int *version, int *type, unsigned *colour)
{
    const skin::KStyleOptionShadowBorder option;
    *version = option.version;
    *type = option.type;
    *colour = option.extraColor1.rgb();
}

// Whether a gradient written to a push button's options by name reads back unchanged.
extern "C" bool gradientPropertyRoundTrip()
{
    skin::KSkinOptionPushButton options;
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(1, Qt::blue);
    return options.setProperty("txgrad", QVariant::fromValue(gradient)) &&
           options.property("txgrad").value<QLinearGradient>() == gradient;
}
