/* Writes a small complete EFD ICMS/IPI file, without data: write_file OUTPUT_DIR INPUT_DIR */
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
  failed |= Registro0005(t("Exemplo"), t("40170110"), t("Rua das Flores"), t("10"), NULL, t("Centro"),
                         t("7132105555"), NULL, t("contato@exemplo.com.br"));
  failed |= Registro0990();
  /* Every block is opened and closed; those without data say so (IND_MOV 1). Block E has the
     period's ICMS assessment (E100, E110), block 1 the 1010 of its indicators. */
  failed |= RegistroB001(t("1"));
  failed |= RegistroB990();
  failed |= RegistroC001(t("1"));
  failed |= RegistroC990();
  failed |= RegistroD001(t("1"));
  failed |= RegistroD990();
  failed |= RegistroE001(t("0"));
  failed |= RegistroE100(t("01012025"), t("31012025"));
  failed |= RegistroE110(t("0"), t("0"), t("0"), t("0"), t("0"), t("0"), t("0"), t("0"), t("0"), t("0"), t("0"),
                         t("0"), t("0"), t("0"));
  failed |= RegistroE990();
  failed |= RegistroG001(t("1"));
  failed |= RegistroG990();
  failed |= RegistroH001(t("1"));
  failed |= RegistroH990();
  failed |= RegistroK001(t("1"));
  failed |= RegistroK990();
  failed |= Registro1001(t("0"));
  failed |= Registro1010(t("N"), t("N"), t("N"), t("N"), t("N"), t("N"), t("N"), t("N"), t("N"), t("N"), t("N"),
                         t("N"), t("N"));
  failed |= Registro1990();
  failed |= Registro9001(t("0"));
  failed |= Registro9900();
  failed |= Registro9990();
  failed |= Registro9999();
  failed |= Finaliza_SPED();
  printf("library %d: %s\n", (int)Info_Versao(), failed ? "refused a call (see EFD_ICMS_IPI_erros.txt)" : "file written");
  return failed ? 1 : 0;
}
