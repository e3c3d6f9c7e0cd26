/*
 * Runs the start-up steps in order: arguments to the application, resources from its user resource
 * library, the configurator's configuration model, then the main window, created on the desktop
 * without an owner and shown.
 */
#include "program.h"

#include "application.h"
#include "config_model.h"
#include "main_window.h"
#include "program_resources.h"

MainWindow* startProgram(int& argc, char** argv) {
    IApplication& application = IApplication::current();
    application.setArgs(argc, argv);
    loadProgramResources(application.userResourceLibrary());
    createConfiguration(ConfigProgram::Configurator);
    MainWindow* mainWindow = new MainWindow(IWindow::desktopWindow(), nullptr);
    mainWindow->setAutoDeleteObject();
    mainWindow->setFocus();
    mainWindow->show();
    return mainWindow;
}
