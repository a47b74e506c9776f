// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The paragraphs of the user manual that both browsers of the window show, top to bottom.
inline QStringList manualParagraphs()
{
    // One list entry is one paragraph, and an empty QString() is a blank paragraph that spaces the
    // text. Neighbouring literals inside one QStringLiteral are joined into a single paragraph, so
    // a piece that breaks between two words must keep its trailing space: without it "faites
    // depuis le " and "spectromètre" would run together. A comma after a closed QStringLiteral
    // starts a new paragraph. The last entry carries no line break, and the console tests rely on
    // that: after "suite" is appended they expect the paragraph to read as the last entry followed
    // by "suite". The list is built anew for each caller.
    return {
        QStringLiteral("Mode d'emploi"),
        QString(),
        QStringLiteral("1) Cliquer sur le bouton \"Démarrage de l'interface PC / Spectromètre\""),
        QStringLiteral(
            "==> Un message doit apparaître disant \"En attente de la transmission des donnees\"."),
        QString(),
        QStringLiteral(
            "2) Vous pouvez à présent lancer le transfert des données. Pour cela, faites depuis le "
            "spectromètre \"Copy\" from \"X/Y/Z/BaCKG\" to \"RS232\"."),
        QString(),
        QStringLiteral(
            "3) Le transfert va durer approximativement 10 secondes. Une fois qu'il sera terminé, un "
            "texte va apparaître à l'écran."),
        QString(),
        QStringLiteral(
            "4) Sélectionnez le fichier dans lequel vous souhaitez enregistrer le spectre. Cliquez "
            "ensuite sur le bouton \"sauver\"."),
        QString(),
        QStringLiteral("5) Cliquez sur l'onglet \"Affichage des spectres\" pour visualiser vos spectres."),
        QStringLiteral(
            "Si vous avez besoin des valeurs exactes, vous pouvez aller dans l'onglet \"Tableur\"."),
        QString(),
        QStringLiteral("---------------------"),
        QString(),
        QStringLiteral(
            "Dans l'onglet \"Affichage des spectres\", cliquez sur le bouton \"Afficher la fenêtre avec "
            "le graphique\" pour faire apparaître ou disparaître la fenêtre avec le graphique."),
        QString(),
        QStringLiteral(
            "En appuyant sur le bouton d'un spectre, vous faites apparaître ou disparaître sur spectre "
            "du graphique."),
        QString(),
        QStringLiteral(
            "Le bouton \"Impression (PDF)\" permet d'enregistrer le graphique au format PDF. A partir du "
            "fichier PDF, il est possible de faire une impression sur l'imprimante."),
        QString(),
        QStringLiteral("Le bouton \"Recadre\" permet de redonner au graphique ses dimensions initiales."),
        QString(),
        QStringLiteral("Le fait de passer la souris sur le graphique affiche les coordonnées de la souris."),
        QString(),
        QStringLiteral(
            "Le bouton \"Zoom\" permet de zoomer sur le graphique. Pour cela, il faut cliquer avec le "
            "bouton gauche de la souris et en le maintenant enfoncer, sélectionner la zone que l'on "
            "souhaite grossir. Pour annuler un grossissement, il suffit de faire un clic avec le bouton "
            "droit de la souris."),
    };
}
