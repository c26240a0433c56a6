#pragma once
// The application object: it runs the main dialog modally, and the program
// ends when the dialog closes.

#include <QApplication>

class CPX_StringDict_ToolsApp : public QApplication {
  Q_OBJECT

 public:
  CPX_StringDict_ToolsApp(int& argc, char** argv);

  // Creates the main dialog without a parent and runs it; returns the
  // program's exit status once it has closed.
  int InitInstance();
};
