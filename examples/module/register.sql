-- What the host's administration enters for the example module: its product, partner, workplace,
-- the module (id 10) and its metadata version, the calc statuses and the module's own table.
-- One statement per line, for `vesk sql`.
insert into _vesk_kategorii_ (id, name) values (1, 'Автострахование')
insert into _vesk_produkti_ (id, name, id_kategoriya, deleted) values (1, 'ОСАГО', 1, 0)
insert into _vesk_partneri_ (id, name, deleted) values (1, 'Автосалон «Ромашка»', 0)
insert into _vesk_rabochee_mesto_ (id, name, prefix) values (1, 'Офис на Тверской', 'ТВ')
insert into _vesk_meta_data_ (id, versiya, id_product, deleted) values (1, '1.0', 1, 0)
insert into _vesk_moduli_ (id, id_produkta, id_partnera, versiya, versiya_meta_data, deleted) values (10, 1, 1, '1.0.0', '1.0', 0)
insert into vesk_global_raschet_statuses (id, status) values (1, 'Черновик')
insert into vesk_global_raschet_statuses (id, status) values (2, 'Оформлен')
create table example_osago_calc (calc_id integer, power_hp integer, premium float, premium_words varchar(255))
