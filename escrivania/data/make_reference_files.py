#!/usr/bin/env python3
"""Writes CFOP.res, NCM.res, MUNICIPIO.res and PAIS.res from the project's reference CSV tables.

Usage: make_reference_files.py [CSV_FOLDER [OUTPUT_FOLDER]]

Both folders default to the one of this script, where the CSV tables (cfop.csv, ncm.csv,
municipios.csv, paises.csv) lie beside the files made from them; their provenance and dates are
described in README.md there, the form of the files written here in escrivania/VALIDATORS.md.
Every date of the tables is kept: an empty start is written empty (valid since always), an empty
end empty (still in force). The files are checked in; a test remakes them and compares.
"""
import csv
import sys
from pathlib import Path

FORM = """\
# Forma (igual nos quatro arquivos): texto UTF-8, uma linha por código. Linhas vazias e linhas
# que começam por "#" são ignoradas. A primeira linha restante é o cabeçalho de colunas; cada
# linha seguinte traz os campos separados por "|", sem "|" dentro deles:
#   CODIGO     só algarismos, com os zeros à esquerda (CFOP 4, NCM 8, município 7, país 5)
#   INICIO     primeiro dia de validade, ddmmaaaa; vazio = desde sempre
#   FIM        último dia de validade, ddmmaaaa; vazio = ainda em vigor
#   TITULO     (só no CFOP) S = título de grupo, que não é código de operação; N = código
#   DESCRICAO  texto livre, não vazio
# Um código pode repetir-se em várias linhas desde que as validades não se sobreponham.
# A última linha, "#FIM|" seguido do número de linhas de código, mostra que o arquivo está inteiro:
# sem ela, ou com outro número, o arquivo é recusado.
"""

HEADERS = {
    "CFOP": "CODIGO|INICIO|FIM|TITULO|DESCRICAO",
    "NCM": "CODIGO|INICIO|FIM|DESCRICAO",
    "MUNICIPIO": "CODIGO|INICIO|FIM|DESCRICAO",
    "PAIS": "CODIGO|INICIO|FIM|DESCRICAO",
}

ABOUT = {
    "CFOP": """\
# CFOP.res - Código Fiscal de Operações e Prestações (Anexo II do Convênio s/nº de 1970, SINIEF,
# com os Ajustes SINIEF até o 39/25): os 619 códigos e os 76 títulos de grupo (x000, xx00 e xx50).
# INICIO só nos 38 códigos e títulos incluídos pelos Ajustes SINIEF 11/18, 07/19, 20/19 e
# 27/19: o dia em que a NF-e passou a aceitá-los. Nos outros o início não é conhecido e fica vazio
# (vale desde sempre); nenhuma fonte dá datas de fim. Faltam os códigos revogados antes de 2019.
""",
    "NCM": """\
# NCM.res - Nomenclatura Comum do Mercosul: a história dos códigos de 8 algarismos das edições de
# 2012, 2017 e 2022 (esta desde 01/04/2022) até a Resolução Gecex nº 812/2025 (tabela vigente em
# 05/07/2026). Um código que saiu e voltou tem uma linha para cada vigência.
# INICIO vazio: código já presente nas listas da edição de 2012 (julho de 2015), cujo início não é
# conhecido; vale desde sempre. FIM vazio: em vigor em 05/07/2026. As datas de mudanças entre duas
# listas são as mais largas que elas permitem (o primeiro dia possível do início, o último do fim).
# Faltam: os códigos que saíram antes de julho de 2015 (edição de 2007), as mudanças depois de
# 05/07/2026 e os destaques EX da TIPI.
""",
    "MUNICIPIO": """\
# MUNICIPIO.res - Tabela de Municípios do IBGE: os 5.571 municípios (inclusive Fernando de Noronha
# e Boa Esperança do Norte/MT, de 2024), com nome e UF na descrição.
# As fontes não dão datas de criação nem de extinção: INICIO e FIM ficam vazios.
# 9999999 (exterior) não é município: é regra de alguns campos, não linha desta tabela.
""",
    "PAIS": """\
# PAIS.res - Tabela de Países (códigos do Banco Central com 5 algarismos; 01058 = Brasil): a
# tabela global de países do SPED e os códigos da tabela de países da NF-e de 2017.
# INICIO é a data em que o código entrou nessas tabelas; nenhuma fonte dá datas de fim.
""",
}


def write(out: Path, name: str, rows):
    lines = [ABOUT[name], FORM, HEADERS[name]]
    lines += ["|".join(r) for r in rows]
    lines.append(f"#FIM|{len(rows)}")
    (out / f"{name}.res").write_text("\n".join(lines) + "\n", encoding="utf-8", newline="\n")


def clean(text: str) -> str:
    return " ".join(text.replace("|", "/").split())


def main(refdata: Path, out: Path):
    with open(refdata / "cfop.csv", encoding="utf-8") as f:
        cfop = [(r["code"], r["valid_from"], r["valid_to"], "S" if r["title"] == "1" else "N", clean(r["description"]))
                for r in csv.DictReader(f)]
    write(out, "CFOP", cfop)

    with open(refdata / "ncm.csv", encoding="utf-8") as f:
        ncm = [(r["code"], r["valid_from"], r["valid_to"], clean(r["description"])) for r in csv.DictReader(f)]
    write(out, "NCM", ncm)

    with open(refdata / "municipios.csv", encoding="utf-8") as f:
        mun = [(r["code"], "", "", clean(f'{r["name"]} - {r["uf"]}')) for r in csv.DictReader(f)]
    write(out, "MUNICIPIO", mun)

    with open(refdata / "paises.csv", encoding="utf-8") as f:
        pais = [(r["code"], r["valid_from"], r["valid_to"], clean(r["name"])) for r in csv.DictReader(f)]
    write(out, "PAIS", pais)


if __name__ == "__main__":
    if len(sys.argv) > 3:
        sys.exit(__doc__)
    here = Path(__file__).resolve().parent
    source = Path(sys.argv[1]) if len(sys.argv) > 1 else here
    main(source, Path(sys.argv[2]) if len(sys.argv) > 2 else source)
