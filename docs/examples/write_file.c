/* Writes the smallest complete EFD ICMS/IPI file: write_file OUTPUT_DIR INPUT_DIR */
#include <stdio.h>

#include <escrivania/escrivania.h>

/* The library's text of a Windows-1252 string, in one of a few rotating buffers. */
static EscText t(const char* s) {
  static char buffers[16][512];
  static int next;
  char* buffer = buffers[next++ % 16];
  return esc_text(buffer, sizeof buffers[0], s);
}

int main(int argc, char** argv) {
  int failed = 0;
  if (argc != 3) {
    fprintf(stderr, "usage: %s OUTPUT_DIR INPUT_DIR\n", argv[0]);
    return 2;
  }
  if (Inicia_SPED(t(argv[1]), t(argv[2])) != 0) return 1;
  failed |= Registro0000(t("019"), t("0"), t("01012025"), t("31012025"), t("Empresa Exemplo Ltda"),
                         t("11222333000181"), NULL, t("BA"), t("12345663"), t("2927408"), NULL, NULL,
                         t("A"), t("1"));
  failed |= Registro0001(t("0"));
  failed |= Registro0990();
  failed |= Registro9001(t("0"));
  failed |= Registro9900();
  failed |= Registro9990();
  failed |= Registro9999();
  failed |= Finaliza_SPED();
  printf("library %d: %s\n", (int)Info_Versao(), failed ? "refused a call (see EFD_ICMS_IPI_erros.txt)" : "file written");
  return failed ? 1 : 0;
}
