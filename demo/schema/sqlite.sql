-- Demo database of the order-movement report screen (OMV07230), SQLite edition.
--
-- Dates and date-times are text in one fixed-width ISO 8601 form, 'YYYY-MM-DDTHH:MM:SS.zzz', in
-- local wall-clock time without a zone; a date is stored as its midnight ('2024-03-05T00:00:00.000').
-- That is character for character the text the Qt SQLite driver binds for a local-time QDateTime
-- parameter, so a report condition such as
--     DTPEDIDO BETWEEN :P_PERIODODE AND :P_PERIODOATE
-- compares like with like and keeps both boundary days. Do not switch to 'YYYY-MM-DD' or to a space
-- before the time: either sorts before the bound midnight of the same day and drops that day.
-- Bind report date-times as local-time QDateTime values (a UTC one gets a trailing 'Z').
-- SQLite's own date functions (date(), strftime()) read this form unchanged.
--
-- Codes are text without mask literals: CDARVPROD '101001' is shown as 1.01.001 by the product
-- picture. IDTPIJURCLIE 'F' is a person (NRINSJURCLIE = the 11 CPF digits), 'J' a company (the 14
-- CNPJ digits). Status values 1..7: 1 entry, 2 confirmation, 3 approval, 4 settlement, 5
-- cancellation, 6 settlement after partial fulfilment, 7 partial fulfilment.
--
-- omv-demo-db runs the statements after the line "-- omv:after-load" (secondary indexes) once the
-- data is in; run top to bottom, the file builds the same empty database.

CREATE TABLE FILIAL (
    CDFILIAL      VARCHAR(4)   NOT NULL PRIMARY KEY,
    NMFILIAL      VARCHAR(30)  NOT NULL
);

CREATE TABLE PARAMFILIAL (
    CDFILIAL      VARCHAR(4)   NOT NULL PRIMARY KEY REFERENCES FILIAL (CDFILIAL),
    IDBLPRCOMEST  CHAR(1)      NOT NULL CHECK (IDBLPRCOMEST IN ('S', 'N'))
);

-- The product tree: level 1 and 2 rows are the groups, level 3 rows the products sold.
CREATE TABLE PRODUTO (
    CDPRODUTO     VARCHAR(10)  NOT NULL PRIMARY KEY,
    CDARVPROD     VARCHAR(10)  NOT NULL,
    NMPRODUTO     VARCHAR(50)  NOT NULL,
    CDNVPRODUTO   CHAR(1)      NOT NULL CHECK (CDNVPRODUTO BETWEEN '1' AND '9')
);

CREATE TABLE CLIENTE (
    CDCLIENTE     VARCHAR(21)  NOT NULL PRIMARY KEY,
    IDTPIJURCLIE  CHAR(1)      NOT NULL CHECK (IDTPIJURCLIE IN ('F', 'J')),
    NRINSJURCLIE  VARCHAR(20)  NOT NULL,
    NMFANTCLIE    VARCHAR(50)  NOT NULL,
    NMRAZSOCCLIE  VARCHAR(100) NOT NULL,
    CHECK ((IDTPIJURCLIE = 'F' AND LENGTH(NRINSJURCLIE) = 11)
        OR (IDTPIJURCLIE = 'J' AND LENGTH(NRINSJURCLIE) = 14))
);

-- Delivery locations are numbered across all clients, so a picked number names one location.
CREATE TABLE LOCALENTRCLIENTE (
    NRLOCALENTRCLIENTE INTEGER     NOT NULL PRIMARY KEY,
    CDCLIENTE          VARCHAR(21) NOT NULL REFERENCES CLIENTE (CDCLIENTE),
    DSLOCALENTRCLIENTE VARCHAR(30) NOT NULL
);

CREATE TABLE VENDEDOR (
    CDVENDEDOR    VARCHAR(4)   NOT NULL PRIMARY KEY,
    NMFANVEN      VARCHAR(50)  NOT NULL
);

-- Orders are numbered per branch. IDSITATUPED is the status of the last history row.
CREATE TABLE PEDIDO (
    CDFILIAL           VARCHAR(4)  NOT NULL REFERENCES FILIAL (CDFILIAL),
    NRPEDIDO           INTEGER     NOT NULL,
    CDCLIENTE          VARCHAR(21) NOT NULL REFERENCES CLIENTE (CDCLIENTE),
    NRLOCALENTRCLIENTE INTEGER     NOT NULL REFERENCES LOCALENTRCLIENTE (NRLOCALENTRCLIENTE),
    CDVENDEDOR         VARCHAR(4)  NOT NULL REFERENCES VENDEDOR (CDVENDEDOR),
    DTPEDIDO           TEXT        NOT NULL,
    DTENTREGA          TEXT        NOT NULL,
    IDSITATUPED        CHAR(1)     NOT NULL CHECK (IDSITATUPED BETWEEN '1' AND '7'),
    PRIMARY KEY (CDFILIAL, NRPEDIDO),
    CHECK (DTENTREGA >= DTPEDIDO)
);

-- The primary key also serves "items of an order".
CREATE TABLE ITEMPEDIDO (
    CDFILIAL          VARCHAR(4)     NOT NULL,
    NRPEDIDO          INTEGER        NOT NULL,
    NRITEMPEDIDO      INTEGER        NOT NULL,
    CDPRODUTO         VARCHAR(10)    NOT NULL REFERENCES PRODUTO (CDPRODUTO),
    QTITEMPEDIDO      NUMERIC(12, 3) NOT NULL CHECK (QTITEMPEDIDO > 0),
    VRUNITITEMPEDIDO  NUMERIC(12, 2) NOT NULL CHECK (VRUNITITEMPEDIDO >= 0),
    PRIMARY KEY (CDFILIAL, NRPEDIDO, NRITEMPEDIDO),
    FOREIGN KEY (CDFILIAL, NRPEDIDO) REFERENCES PEDIDO (CDFILIAL, NRPEDIDO)
);

-- One row per status movement of an order, in sequence: IDSITATUHIST is the status the order
-- moved to, IDSITANTHIST the one it came from (NULL for the entry, the first row).
CREATE TABLE HISTSITPEDIDO (
    CDFILIAL      VARCHAR(4)  NOT NULL,
    NRPEDIDO      INTEGER     NOT NULL,
    NRSEQHISTSIT  INTEGER     NOT NULL,
    IDSITATUHIST  CHAR(1)     NOT NULL CHECK (IDSITATUHIST BETWEEN '1' AND '7'),
    IDSITANTHIST  CHAR(1)     CHECK (IDSITANTHIST BETWEEN '1' AND '7'),
    DTHISTSIT     TEXT        NOT NULL,
    PRIMARY KEY (CDFILIAL, NRPEDIDO, NRSEQHISTSIT),
    FOREIGN KEY (CDFILIAL, NRPEDIDO) REFERENCES PEDIDO (CDFILIAL, NRPEDIDO)
);

-- omv:after-load

-- FILIAL and VENDEDOR are read by code, which their primary keys index already.

CREATE INDEX PRODUTO_ARVPROD ON PRODUTO (CDARVPROD, CDPRODUTO);
CREATE UNIQUE INDEX CLIENTE_INSJUR ON CLIENTE (NRINSJURCLIE);
CREATE INDEX LOCALENTRCLIENTE_CLIENTE ON LOCALENTRCLIENTE (CDCLIENTE, NRLOCALENTRCLIENTE);
CREATE INDEX PEDIDO_FILIAL_DATA ON PEDIDO (CDFILIAL, DTPEDIDO);
CREATE INDEX PEDIDO_ENTREGA ON PEDIDO (DTENTREGA);
CREATE INDEX PEDIDO_CLIENTE ON PEDIDO (CDCLIENTE, NRLOCALENTRCLIENTE);
CREATE INDEX PEDIDO_VENDEDOR ON PEDIDO (CDVENDEDOR);
CREATE INDEX ITEMPEDIDO_PRODUTO ON ITEMPEDIDO (CDPRODUTO);
CREATE INDEX HISTSITPEDIDO_SIT_DATA ON HISTSITPEDIDO (IDSITATUHIST, DTHISTSIT);
